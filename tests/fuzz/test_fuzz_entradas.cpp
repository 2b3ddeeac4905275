// Random-input runs of the readers of outside text: the INI reader, the tax-table CSV, the scale frames and
// the numbers of the code field. Each run checks the reader's promises on every input (no crash, values in
// their bounds, refusals whole). ctest runs a bounded number of inputs; ZELIMO_FUZZ_ITERACOES runs more, and
// ZELIMO_FUZZ_SEMENTE another sequence. With ZELIMO_SANITIZE=1 the sanitizers watch every input too.
#include "Balanca.h"
#include "GeradorFuzz.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

TEST(FuzzEntradas, IniReaderReadsAnyFileAndKeepsWhatItWrites) {
    Gerador g;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ArqVerifica.ini"));
    const std::vector<QByteArray> pecas = {"[", "]", "=", ";", "\r\n", "\n", "\r", " ", "\t", "GERAL", "TEF",
                                           "DECIMAIS", "-", "+", "0x", "$", "9223372036854775808", "2147483648",
                                           "\"", "\xC3\xA7", "\xE7", "\x00"};
    for (int i = 0; i < Iteracoes(); ++i) {
        const QByteArray conteudo = g.Texto(pecas, g.Ate(60));
        Grava(arquivo, conteudo);
        TIniFile ini(arquivo);
        for (const QString &secao : ini.ReadSections())
            for (const QString &chave : ini.ReadSection(secao)) {
                ini.ReadString(secao, chave, QString());
                const int v = ini.ReadInteger(secao, chave, 12345);
                (void)v;
                ini.ReadBool(secao, chave, false);
                ini.ReadFloat(secao, chave, 0);
            }
        // A value written is read back as written: no line break of outside text adds a key or a section.
        // Text the file's code page holds: pieces only, accents included.
        QString valor;
        for (int p = g.Ate(12); p > 0; --p)
            valor += QStringList{QStringLiteral("["), QStringLiteral("]"), QStringLiteral("="), QStringLiteral(";"),
                                 QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("x"),
                                 QStringLiteral("ção"), QStringLiteral("\""), QStringLiteral("-2147483649"),
                                 QStringLiteral("GERAL")}[g.Ate(12)];
        valor = valor.trimmed();
        ini.WriteString(QStringLiteral("TESTE"), QStringLiteral("CHAVE"), valor);
        QString esperado = valor;
        for (QChar &c : esperado)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
        EXPECT_EQ(ini.ReadString(QStringLiteral("TESTE"), QStringLiteral("CHAVE"), QStringLiteral("<ausente>")),
                  esperado.trimmed())
            << conteudo.toHex().toStdString();
    }
}

TEST(FuzzEntradas, TaxTableEitherReadsWholeWithRatesInBoundsOrRefusesWhole) {
    Gerador g;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ibpt.csv"));
    const std::vector<QByteArray> taxas = {"4.20", "0", "100", "100.01", "-50", "nan", "inf", "1e308", "-0",
                                           "6,30", "", "18.00", "abc", "1e-5", "0x10", " 7 "};
    int aceitos = 0;
    for (int i = 0; i < Iteracoes(); ++i) {
        QByteArray csv = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal\r\n";
        for (int linha = g.Ate(5); linha >= 0; --linha) {
            csv += g.Digitos(8) + ";" + (g.Ate(3) ? QByteArray() : g.Digitos(2)) + ";" +
                   (g.Ate(8) ? QByteArray("0") : QByteArray("N")) + ";Produto " + g.Digitos(3);
            for (int t = 0; t < 4; ++t)
                csv += ";" + taxas[size_t(g.Ate(int(taxas.size())))];
            if (g.Ate(10) == 0) csv += g.Texto({";", "\"", "\r\n"}, 3);
            csv += "\r\n";
        }
        Grava(arquivo, csv);
        QList<TDmVarnel::TRegistroIBPT> registros;
        QString falha;
        if (TDmVarnel::LeTabelaIBPT(arquivo, registros, &falha)) {
            ++aceitos;
            for (const auto &r : registros)
                for (double taxa : {r.AliqNacional, r.AliqImportacao, r.AliqEstadual, r.AliqMunicipal}) {
                    EXPECT_TRUE(std::isfinite(taxa) && taxa >= 0 && taxa <= 100) << csv.toStdString();
                }
        } else {
            EXPECT_TRUE(registros.isEmpty());
            EXPECT_FALSE(falha.isEmpty());
        }
    }
    EXPECT_GT(aceitos, 0) << "the run reached the reading of whole files";
}

TEST(FuzzEntradas, ScaleFramesGiveAWeightAnItemCanHoldOrRefusesAsAQuantityOrAStatus) {
    Gerador g;
    const std::vector<QByteArray> pecas = {"\x02", "\x03", "\r", "\n", "PESO", "L:", " ", ",", "-", "kg",
                                           "IIIII", "NNNNN", "SSSSS", "00500", "999999",
                                           "99999999999999999999", "0"};
    const double status[] = {TBalanca::cSemPeso, TBalanca::cInstavel, TBalanca::cNegativo,
                             TBalanca::cSobrecarga};
    for (int i = 0; i < Iteracoes(); ++i) {
        const QByteArray quadro = g.Texto(pecas, g.Ate(20));
        for (int modelo : {1, 2, 3}) {
            bool completo = false;
            const double peso = TBalanca::InterpretaResposta(modelo, quadro, completo);
            const bool ehStatus = std::find(std::begin(status), std::end(status), peso) != std::end(status);
            if (ehStatus) continue;
            // A weight as the scale sent it, within what a line holds; one that rounds to nothing at three
            // places (a 0,0005 kg frame) is a reading too, and the item entry refuses it as a quantity.
            EXPECT_TRUE(std::isfinite(peso) && peso > 0 && peso <= cQuantidadeMaxima)
                << modelo << " " << quadro.toHex().toStdString();
            const TEntradaItem entrada = LeEntradaItem(QStringLiteral("7891000100103"), peso, {});
            EXPECT_TRUE(QuantidadeValida(peso) ? entrada.Falha.isEmpty()
                                               : entrada.Falha == MsgQuantidadeInvalida())
                << modelo << " " << quadro.toHex().toStdString();
        }
    }
}

TEST(FuzzEntradas, TypedNumbersReadOrRefuseAndMoneyNeverWraps) {
    Gerador g;
    const std::vector<QByteArray> pecas = {"0", "1", "9", "999999999999999", ",", ".", "-", "+", "e", "E",
                                           " ", "x", "X", "1e308", "9223372036854775807"};
    for (int i = 0; i < Iteracoes(); ++i) {
        const QString texto = QString::fromLatin1(g.Texto(pecas, g.Ate(8)));
        double valor = 0;
        if (TryStrToFloat(texto, valor)) {
            // What the code field accepts as a quantity fits an item line and the money routines.
            if (QuantidadeValida(valor)) {
                const Currency q = ArredondaABNT(3, valor);
                EXPECT_GT(q.Value, 0) << texto.toStdString();
            }
            try {
                const Currency c = Currency::FromDouble(valor);
                // The count is the value in ten-thousandths, never a wrapped one of the other sign.
                if (valor > 1) {
                    EXPECT_GT(c.Value, 0) << texto.toStdString();
                }
                if (valor < -1) {
                    EXPECT_LT(c.Value, 0) << texto.toStdString();
                }
            } catch (const EInvalidOp &) {
                EXPECT_TRUE(!std::isfinite(valor) || std::fabs(valor) >= 9.2e14) << texto.toStdString();
            }
        }
        Currency moeda;
        TryStrToCurr(texto, moeda);
        int inteiro = 0;
        TryStrToInt(texto, inteiro);
    }
}
