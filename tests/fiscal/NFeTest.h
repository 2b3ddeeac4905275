// A case of the invoice documents: the fiscal floor's data module on its own till database, the invoice
// component, one company (Simples Nacional unless told), the products the zelimos sell, and zelimos written
// row by row as the closing leaves them.
#pragma once

#include "FiscalTest.h"
#include "uDmAcBr.h"

#include <QList>
#include <QPair>
#include <QVariant>

using TColunas = QList<QPair<QString, QVariant>>;

class NFeTest : public FiscalTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts one row with bound values.
    void Insere(const QString &tabela, const TColunas &colunas);
    void Empresa(int crt);
    // Free numbers of the till's pool, in order.
    void Pool(int primeiro, int quantos);

    struct TItem {
        int Produto = 10;
        QString Descricao = QStringLiteral("ARROZ");
        double Quantidade = 1, Valor = 10, Desconto = 0, Acrescimo = 0, DescontoTotal = 0;
        QString CST = QStringLiteral("000");
        QString EAN;
        double BaseICMS = 0, AliqICMS = 0, ValorICMS = 0, BaseST = 0, AliqST = 0, ValorST = 0, MVA = 0;
        QString CSTPis, CSTCofins;
        double BasePis = 0, AliqPis = 0, ValorPis = 0, BaseCofins = 0, AliqCofins = 0, ValorCofins = 0;
        QString Cancelado = QStringLiteral("N");
    };
    struct TPagamento {
        int Tipo = 0;
        double Valor = 0, Troco = 0;
        QString TipoTEF = QString(), Vincular = QStringLiteral("N"), Rede = QString(), NSU = QString();
    };
    // A confirmed zelimo with its lines and payments; VALOR and VALOR_TOTAL as the closing computes them
    // (lines net of their discounts, then the order's surcharge and discount).
    int Zelimo(const QList<TItem> &itens, const QList<TPagamento> &pagamentos, double desconto = 0,
               double acrescimo = 0, const QString &numeroDoc = QString(),
               const QString &cnpjcpf = QStringLiteral("12345678901"));

    TDmAcBr Acbr;
    int FProximoZelimo = 100, FProximaLinha = 1000;
};
