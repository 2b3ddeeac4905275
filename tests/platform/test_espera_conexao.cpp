// The bounded connect to a database server: a server that takes the connection and never answers is given
// up after the connection's wait with a message naming it, for Firebird and PostgreSQL alike; a file the
// embedded engine opens is never taken for a server.
#include "EsperaConexao.h"
#include "PortaMuda.h"
#include "SqlExpr.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTcpServer>

namespace {

// Far below the client libraries' own waits (three minutes for Firebird, none for libpq).
constexpr qint64 cLimiteMs = 30000;

QString Falha(TSQLConnection &c, qint64 &ms) {
    QElapsedTimer relogio;
    relogio.start();
    QString texto;
    try {
        c.Open();
    } catch (const EDatabaseError &e) {
        texto = e.Message();
    }
    ms = relogio.elapsed();
    return texto;
}

} // namespace

TEST(EsperaConexao, SilentServerIsGivenUpAfterTheWait) {
    PortaMuda porta;
    ASSERT_TRUE(porta.Escutando());
    const QString endereco = QStringLiteral("127.0.0.1/%1").arg(porta.Porta());
    struct Caso {
        const char *nome;
        const char *driver;
        QString servidor;
    } casos[] = {
        {"firebird", "Firebird", endereco},
        {"postgresql", "PostgreSql", QStringLiteral("127.0.0.1:%1").arg(porta.Porta())},
    };
    for (const Caso &caso : casos) {
        TSQLConnection c;
        c.DriverName = QString::fromLatin1(caso.driver);
        if (c.IsFirebird()) {
            c.Database = endereco + QStringLiteral(":/dados/DADOS.FDB");
        } else {
            c.HostName = QStringLiteral("127.0.0.1");
            c.Port = porta.Porta();
            c.Database = QStringLiteral("zelimo");
        }
        c.User_Name = QStringLiteral("SYSDBA");
        c.Password = QStringLiteral("segredo-nao-mostrado");
        c.ConnectTimeout = 2;
        qint64 ms = 0;
        const QString texto = Falha(c, ms);
        // In our words only: what the client said is for the error log.
        EXPECT_EQ(texto,
                  QStringLiteral("Não foi possível falar com o servidor de banco de dados %1 (espera de "
                                 "até 2 segundos). Verifique a rede e se o servidor está ligado.")
                      .arg(caso.servidor))
            << caso.nome;
        EXPECT_FALSE(texto.contains(QStringLiteral("segredo"))) << caso.nome;
        EXPECT_GE(ms, 1500) << caso.nome << ": gave up before the wait";
        EXPECT_LT(ms, cLimiteMs) << caso.nome;
        EXPECT_FALSE(c.Connected()) << caso.nome;
    }
}

TEST(EsperaConexao, AFirebirdServerThatRefusesTheConnectionIsOutOfReachNotSilent) {
    quint16 porta; // nobody listens on a port just freed
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        porta = livre.serverPort();
    }
    TSQLConnection c;
    c.DriverName = QStringLiteral("Firebird");
    c.Database = QStringLiteral("127.0.0.1/%1:/dados/DADOS.FDB").arg(porta);
    c.User_Name = QStringLiteral("SYSDBA");
    c.Password = QStringLiteral("segredo-nao-mostrado");
    c.ConnectTimeout = 5;
    qint64 ms = 0;
    EXPECT_EQ(Falha(c, ms),
              QStringLiteral("O servidor do banco de dados 127.0.0.1/%1 não está acessível: a conexão "
                             "foi recusada. Verifique a rede e se o servidor está ligado, e tente "
                             "novamente.")
                  .arg(porta));
    EXPECT_LT(ms, 4000); // refused at once: no wait to tell
    EXPECT_FALSE(c.Connected());
}

TEST(EsperaConexao, WhatReachesAServer) {
    const struct {
        const char *banco;
        bool servidor;
        const char *parte;
    } casos[] = {
        {"/home/caixa/Dados/DADOS.FDB", false, ""},
        {"C:\\Zelimo\\Dados\\DADOS.FDB", false, ""},
        {"Dados/DADOS.FDB", false, ""},
        {"servidor:/dados/MESAS.FDB", true, "servidor"},
        {"srv/3050:C:\\dados\\RET.FDB", true, "srv/3050"},
        {"192.168.0.10/3051:mesas", true, "192.168.0.10/3051"},
    };
    for (const auto &caso : casos) {
        QString parte;
        EXPECT_EQ(EhBancoServidor(QString::fromUtf8(caso.banco), &parte), caso.servidor) << caso.banco;
        EXPECT_EQ(parte, QString::fromUtf8(caso.parte)) << caso.banco;
    }
}
