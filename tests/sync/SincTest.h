// A push case: the central data module on its own upgraded till database, this till "001", and an
// integration server of its own on the test PostgreSQL, reached as a role that is not a superuser with the
// case's DateStyle (the parameter). Builders write the local rows a closed sale leaves behind.
#pragma once

#include "PgServer.h"
#include "SqlExpr.h"
#include "ZelimoTest.h"

#include "uDmVarnel.h"

#include <functional>
#include <memory>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>

class SincTest : public ZelimoTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Till database: a text as written / the first column of the first row (invalid when none).
    void Exec(const QString &sql);
    QVariant Scalar(const QString &sql);
    // Server, as its owner: a text as written / the first column of the first row / the row count.
    void ExecServidor(const QString &sql);
    QVariant ScalarServidor(const QString &sql);
    int Conta(const QString &tabela, const QString &condicao = QString());

    // Local rows. Dates as "yyyy-mm-dd" texts; amounts with a point; extra: assignments set on the new row.
    void Sessao(int id, const QString &data, bool fechada = false);
    void Movimento(int id, int idCaixa, const QString &historico, const QString &dc, const QString &valor);
    void Produto(int id, bool noServidor = true);
    // A zelimo booked into this till's session of its day (ID_CAIXA 0 when there is none); a pre-sale still
    // open has extra "id_caixa = null".
    void Zelimo(int id, const QString &data, const QString &valor, const QString &extra = QString());
    void Item(int id, int idZelimo, int produto, const QString &quantidade, const QString &valor,
              const QString &extra = QString());
    void Pagamento(int id, int idZelimo, int tipo, const QString &valor, const QString &extra = QString());
    // A closed sale of the open session: one zelimo with two items and the payment of the kind.
    void VendaSimples(int id, const QString &data, int tipoPagamento = 0);

    // The company's CONFIG row (with its new-row defaults) naming the default customer.
    void ClientePadrao(int cliente);
    // A second till, "002", with its own till database (made on the first call, with the same default
    // customer) and data module, pushing to the same server: while `corpo` runs, the builders, the till reads
    // and the data module (Dm) are that till's.
    void NoSegundoCaixa(const std::function<void()> &corpo);
    // The server stops answering: the connection points at a closed port.
    void DerrubaServidor();

    PgServer Pg;
    QTemporaryDir Pasta;
    TSQLConnection Caixa;
    TSQLConnection Servidor;
    std::unique_ptr<TDmVarnel> Dm;

private:
    void AbreCaixa(TSQLConnection &c, const QString &arquivo);

    QSqlDatabase FDono;
    TSQLConnection *FLocal = &Caixa; // the till the builders and reads work on
    QString FNumeroCaixa = QStringLiteral("001");
    TSQLConnection FCaixa2;
    std::unique_ptr<TDmVarnel> FDm2;
};

// Today's error log of that name (as GravaLogErro writes it); empty when there is none.
QString LogErroDoDia(const QString &arquivo);
