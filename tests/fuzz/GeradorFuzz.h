// What the random-input runs share: the number of inputs (ZELIMO_FUZZ_ITERACOES, 1,500 in the suite), the
// sequence (ZELIMO_FUZZ_SEMENTE), a generator of texts made of pieces that steer a reader into its branches
// or of changes to a valid seed, and the file writer.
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
    // A valid seed changed one to four times: a byte replaced, a piece put in, a stretch dropped or repeated,
    // or the rest cut off.
    QByteArray Muta(QByteArray t, const std::vector<QByteArray> &pecas) {
        for (int n = 1 + Ate(4); n > 0; --n) {
            const int k = t.isEmpty() ? 0 : Ate(int(t.size()));
            switch (Ate(9)) {
            case 0:
            case 1:
                if (!t.isEmpty()) t[k] = char(Ate(256));
                break;
            case 2:
            case 3:
            case 4:
                t.insert(k, Um(pecas));
                break;
            case 5:
            case 6:
                t.remove(k, 1 + Ate(16));
                break;
            case 7:
                t.insert(k, t.mid(k, 1 + Ate(32)));
                break;
            default:
                t.truncate(k);
                break;
            }
        }
        return t;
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
