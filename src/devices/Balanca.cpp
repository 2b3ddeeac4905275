/*
 * Reads a weight from a scale on a serial port: it sends a request byte, gathers the reply until a
 * frame is complete and turns it into a weight or one of the TBalanca status codes. Ativar has to
 * succeed before LePeso can read, because it sets the open port and the model that picks the frame
 * format. InterpretaResposta chooses between two parsers, one for digits enclosed by STX and ETX
 * and one for a text line with a decimal comma. It works on the bytes alone, without touching the
 * port.
 */
#include "Balanca.h"

#include "RawPrinter.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <cmath>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPort>

namespace {

constexpr char cENQ = 0x05;
constexpr char cSTX = 0x02;
constexpr char cETX = 0x03;

// Letters a scale sends in place of a weight, with the code returned for them. Both parsers use
// the table, so a new entry affects both formats.
struct TStatus {
    const char *Letras;
    double Resposta;
};
constexpr TStatus cStatus[] = {
    {"IIIII", TBalanca::cInstavel}, {"NNNNN", TBalanca::cNegativo}, {"SSSSS", TBalanca::cSobrecarga}};

// completo says that the frame has ended, not that it holds a weight: a closed frame with
// unreadable content sets it and still returns cSemPeso, which stops LePeso from waiting for more.
double QuadroSTX(const QByteArray &buf, bool &completo) {
    // Starting at the last STX skips the remains of a frame cut short before it.
    const qsizetype inicio = buf.lastIndexOf(cSTX);
    completo = false;
    if (inicio < 0) return TBalanca::cSemPeso;
    const qsizetype fim = buf.indexOf(cETX, inicio);
    if (fim < 0) return TBalanca::cSemPeso;
    completo = true;
    const QByteArray corpo = buf.mid(inicio + 1, fim - inicio - 1).trimmed();
    for (const TStatus &s : cStatus)
        if (corpo.startsWith(s.Letras)) return s.Resposta;
    // Weight in grams: the first five or six digits (models with price fields send more after a blank).
    qsizetype n = 0;
    // "01250" reads as 1.25 and "012500" as 12.5. The limit of six digits also keeps the number
    // well within an int.
    while (n < corpo.size() && n < 6 && corpo[n] >= '0' && corpo[n] <= '9')
        ++n;
    if (n < 5) return TBalanca::cSemPeso;
    return corpo.left(n).toInt() / 1000.0;
}

double QuadroTexto(const QByteArray &buf, bool &completo) {
    completo = false;
    qsizetype fim = -1;
    // The first terminator closes the line, and bytes after it are ignored. Without one the caller
    // has to gather more.
    for (qsizetype i = 0; i < buf.size(); ++i)
        if (buf[i] == '\r' || buf[i] == '\n' || buf[i] == cETX) {
            fim = i;
            break;
        }
    if (fim < 0) return TBalanca::cSemPeso;
    completo = true;
    const QString linha = QString::fromLatin1(buf.left(fim));
    for (const TStatus &s : cStatus)
        if (linha.contains(QLatin1String(s.Letras))) return s.Resposta;
    static const QRegularExpression peso(QStringLiteral("(-?)\\s*(\\d+),(\\d+)"));
    const auto m = peso.match(linha);
    if (!m.hasMatch()) return TBalanca::cSemPeso;
    if (!m.captured(1).isEmpty()) return TBalanca::cNegativo;
    // A weight no item line can hold is no reading (a garbled frame, or digits without end); one that rounds
    // to nothing at three places is a reading, and the item entry refuses it as a quantity.
    const double lido = (m.captured(2) + QLatin1Char('.') + m.captured(3)).toDouble();
    return std::isfinite(lido) && lido <= cQuantidadeMaxima ? lido : TBalanca::cSemPeso;
}

} // namespace

TBalanca::TBalanca() = default;

TBalanca::~TBalanca() = default;

double TBalanca::InterpretaResposta(int modelo, const QByteArray &buf, bool &completo) {
    if (modelo == balUrano) {
        // A frame may start with STX; what comes before the last line start is noise.
        const qsizetype stx = buf.lastIndexOf(cSTX);
        return QuadroTexto(stx >= 0 ? buf.mid(stx + 1) : buf, completo);
    }
    return QuadroSTX(buf, completo);
}

// Any previous port is closed first, so a failed call leaves the scale inactive with the reason in
// FErro.
bool TBalanca::Ativar(const TConfig &config) {
    Desativar();
    FErro.clear();
    static constexpr QSerialPort::Parity paridades[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                        QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                        QSerialPort::SpaceParity};
    if (config.Modelo < balFilizola || config.Modelo > balUrano) {
        FErro = QStringLiteral("Modelo de balança não configurado.");
        return false;
    }
    // Parity indexes the table above, so this range check must come before the port is configured.
    // StopBits accepts only 0, for one stop bit, and 2, for two.
    if (config.Parity < 0 || config.Parity > 4 || (config.StopBits != 0 && config.StopBits != 2) ||
        config.DataBits < 5 || config.DataBits > 8 || config.BaudRate <= 0) {
        FErro = QStringLiteral("Configuração da porta da balança inválida.");
        return false;
    }
    QString porta = RawPrinter::MapeiaPorta(config.Porta, config.Ajuste);
    if (!porta.startsWith(QLatin1Char('/'))) {
        FErro = QStringLiteral("Porta da balança inválida: \"%1\".").arg(config.Porta);
        return false;
    }
    // The port stays local until it is fully configured; an early return destroys it, which also
    // closes it.
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(porta);
    if (!serial->open(QIODevice::ReadWrite)) {
        FErro = QStringLiteral("Falha ao abrir a porta \"%1\": %2").arg(porta, serial->errorString());
        return false;
    }
    // The chain stops at the first setting refused, so errorString describes that one.
    const bool ok = serial->setBaudRate(config.BaudRate) && serial->setParity(paridades[config.Parity]) &&
                    serial->setStopBits(config.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    serial->setDataBits(static_cast<QSerialPort::DataBits>(config.DataBits)) &&
                    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        FErro = QStringLiteral("Falha ao configurar a porta \"%1\": %2").arg(porta, serial->errorString());
        return false;
    }
    FPorta = std::move(serial);
    FModelo = config.Modelo;
    return true;
}

void TBalanca::Desativar() {
    if (FPorta) FPorta->close();
    FPorta.reset();
}

bool TBalanca::Ativo() const {
    return FPorta && FPorta->isOpen();
}

// Blocks the caller until a frame completes or the time runs out. cSemPeso also covers an inactive
// port, a failed write and a port error.
double TBalanca::LePeso(int tempoMs) {
    if (!Ativo()) return cSemPeso;
    // A frame left from an earlier request is not this weight.
    FPorta->clear(QSerialPort::Input);
    FPorta->readAll();
    // One deadline covers both the write and the reads, so each wait gets only the time still
    // left.
    const QDeadlineTimer prazo(tempoMs);
    FPorta->write(QByteArray(1, cENQ));
    if (!FPorta->waitForBytesWritten(int(prazo.remainingTime()))) return cSemPeso;
    QByteArray recebido;
    while (!prazo.hasExpired()) {
        // The minimum of 1 keeps the wait from being zero when the deadline passes between the
        // loop test and this call.
        if (!FPorta->waitForReadyRead(int(qMax<qint64>(prazo.remainingTime(), 1)))) {
            // A timeout only means that nothing has arrived yet, so the loop goes back to test the
            // deadline; any other error ends the reading.
            if (FPorta->error() != QSerialPort::TimeoutError && FPorta->error() != QSerialPort::NoError)
                break;
            continue;
        }
        recebido += FPorta->readAll();
        bool completo = false;
        // A frame may arrive in pieces, so everything received so far is parsed again after each
        // one.
        const double peso = InterpretaResposta(FModelo, recebido, completo);
        if (completo) return peso;
    }
    return cSemPeso;
}
