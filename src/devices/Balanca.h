// The checkout scale on a serial port (QSerialPort): Filizola and Toledo answer ENQ with STX, five or six
// digits of grams and ETX ("IIIII" unstable, "NNNNN" negative, "SSSSS" overload); Urano answers with a text
// line carrying the weight with a decimal comma. One request per reading; no weight is kept between them.
#pragma once

#include <memory>
#include <QByteArray>
#include <QString>

class QSerialPort;

class TBalanca {
public:
    enum TModelo { balNenhum = 0, balFilizola = 1, balToledo = 2, balUrano = 3 };
    // Answers of a reading that has no weight.
    static constexpr double cSemPeso = 0;
    static constexpr double cInstavel = -1;
    static constexpr double cNegativo = -2;
    static constexpr double cSobrecarga = -3;

    struct TConfig {
        int Modelo = balNenhum;
        QString Porta;    // "COM1", or a device path
        QString Ajuste;   // the terminal's own setting for that port name, when any
        int Parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int StopBits = 0; // 0 one, 1 one and a half (refused: the serial driver has none), 2 two
        int DataBits = 8;
        int BaudRate = 0;
    };

    TBalanca();
    ~TBalanca();
    TBalanca(const TBalanca &) = delete;
    TBalanca &operator=(const TBalanca &) = delete;

    // Opens the port with the settings, no handshake. False with the reason in Erro().
    bool Ativar(const TConfig &config);
    void Desativar();
    bool Ativo() const;
    const QString &Erro() const { return FErro; }

    // One reading: discards what is waiting, asks, waits for one frame up to tempoMs. The weight in kg;
    // 0 on time-out or no answer; negative for unstable, negative and overload.
    double LePeso(int tempoMs = 2000);

    // The weight of the frame in buf, when buf holds a whole frame of the model (completo then true).
    static double InterpretaResposta(int modelo, const QByteArray &buf, bool &completo);

private:
    std::unique_ptr<QSerialPort> FPorta;
    int FModelo = balNenhum;
    QString FErro;
};
