// What the random-input runs share: the number of inputs (ZELIMO_FUZZ_ITERACOES, 1,500 in the suite), the
// sequence (ZELIMO_FUZZ_SEMENTE), a generator of texts made of pieces that steer a reader into its branches,
// and the file writer.
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <random>
#include <vector>

inline int Iteracoes() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZELIMO_FUZZ_ITERACOES", &ok);
    return ok && n > 0 ? n : 1500;
}

class Gerador {
public:
    Gerador() {
        bool ok = false;
        const int semente = qEnvironmentVariableIntValue("ZELIMO_FUZZ_SEMENTE", &ok);
        FMotor.seed(ok ? unsigned(semente) : 20261216u);
    }
    int Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FMotor); }
    // Text from pieces that steer the readers into their branches, with random bytes between them.
    QByteArray Texto(const std::vector<QByteArray> &pecas, int partes) {
        QByteArray t;
        for (int i = 0; i < partes; ++i) {
            if (Ate(4) == 0)
                t += char(Ate(256));
            else
                t += pecas[size_t(Ate(int(pecas.size())))];
        }
        return t;
    }
    QByteArray Digitos(int maximo) {
        QByteArray d;
        for (int i = Ate(maximo) + 1; i > 0; --i)
            d += char('0' + Ate(10));
        return d;
    }
    // One of the pieces.
    const QByteArray &Um(const std::vector<QByteArray> &pecas) { return pecas[size_t(Ate(int(pecas.size())))]; }

private:
    std::mt19937 FMotor;
};

inline void Grava(const QString &arquivo, const QByteArray &dados) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}
