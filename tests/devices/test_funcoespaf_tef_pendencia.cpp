// The recovery of card transactions left pending by a stopped terminal: each saved reply copy is settled by
// the zelimo its sidecar names, on a real till database, against the manager's stand-in.
#include "Paths.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <QDir>
#include <QFile>

#include "TefStandin.h"

namespace {

class PendenciaTEF : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        Conexao.DriverName = QStringLiteral("Firebird");
        Conexao.Database = Till.Path();
        Conexao.User_Name = QStringLiteral("SYSDBA");
        ASSERT_NO_THROW(Conexao.Open());
        gConexaoPrincipal = &Conexao;
        gPausaTEF = 0;
        PAF.gPathTEFDial = QStringLiteral("C:\\Tef_Dial\\");
        PAF.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
        PAF.gCartoes = 3;
        Base = NativePath(QStringLiteral("C:\\Tef_Dial\\"));
        QDir().mkpath(Base + QStringLiteral("Req"));
        QDir().mkpath(Base + QStringLiteral("Resp"));
    }
    void TearDown() override {
        Standin.reset();
        gConexaoPrincipal = nullptr;
        Conexao.Close();
        ZelimoTest::TearDown();
    }
    void Exec(const QString &sql) { Conexao.ExecuteDirect(sql); }
    int Conta(const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    void Zelimo(int id, const char *confirmada) {
        Exec(QStringLiteral(
                 "insert into zelimo (id, idcliente, id_vendedor, id_classificacao, idempresa, coo, "
                 "confirmada) values (%1, 1, 1, 1, 1, 0, '%2')")
                 .arg(id)
                 .arg(QString::fromLatin1(confirmada)));
    }
    void Pagamento(int id, int zelimo, const char *vincular, const char *confirmado, const char *nsu) {
        Exec(
            QStringLiteral("insert into zelimo_formapag (id, idzelimo, vincular, confirmado, nsu_doc) values "
                           "(%1, %2, '%3', '%4', '%5')")
                .arg(id)
                .arg(zelimo)
                .arg(QString::fromLatin1(vincular), QString::fromLatin1(confirmado),
                     QString::fromLatin1(nsu)));
    }
    // A saved copy of an approved reply, with its sidecar when zelimo is not negative.
    void Copia(int n, const char *nsu, int zelimo) {
        Folder.Write(QStringLiteral("INTPOS%1.001").arg(n),
                     QByteArray("000-000 = CRT\r\n001-000 = 101010\r\n002-000 = 000000\r\n003-000 = 1000\r\n"
                                "009-000 = 0\r\n010-000 = CIELO\r\n012-000 = ") +
                         nsu + "\r\n027-000 = F\r\n028-000 = 1\r\n029-001 = \"X\"\r\n999-999 = 0\r\n");
        if (zelimo >= 0)
            Folder.Write(QStringLiteral("INTPOS%1.zel").arg(n), QByteArray::number(zelimo) + "\r\n");
    }
    // The CNF and NCN the manager received, as "CNF 111".
    QStringList Decisoes() const {
        QStringList d;
        for (const QStringList &p : Standin->Pedidos()) {
            const QString tipo = p.value(0).mid(10);
            if (tipo == QLatin1String("ATV")) continue;
            QString nsu;
            for (const QString &l : p)
                if (l.startsWith(QLatin1String("012-000"))) nsu = l.mid(10);
            d << tipo + QLatin1Char(' ') + nsu;
        }
        return d;
    }

    TillDatabase Till;
    TSQLConnection Conexao;
    TFuncoesPAF PAF;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
};

TEST_F(PendenciaTEF, EachCopyFollowsItsZelimo) {
    PAF.sTipoTef = 1;
    Zelimo(10, "S"); // booked: its card is confirmed
    Zelimo(11, "N"); // not booked: its card is undone and its payments redone
    Zelimo(12, "N"); // another open zelimo, with no pending copy: left alone
    Pagamento(1, 10, "S", "S", "111");
    Pagamento(2, 11, "S", "S", "222");  // the undone card
    Pagamento(3, 11, "N", "S", "POS9"); // typed from a stand-alone machine: stays
    Pagamento(4, 11, "N", "N", "");     // not confirmed: goes
    Pagamento(5, 12, "N", "N", "");
    Copia(1, "111", 10);
    Copia(2, "222", 11);
    Copia(3, "333", -1); // no sidecar: its zelimo cannot be told
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);

    Dialogs.ExpectBox(QStringLiteral("Transação nao efetuada. Favor reter o cupom!!!"));
    Dialogs.ExpectBox(
        QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): 111\r\n"
                       "Para Rede Cielo utilizar últimos 6 digitos"));
    PAF.VerificaResolvePendenciaTEF();

    ASSERT_TRUE(Standin->EsperaPedidos(6));
    EXPECT_EQ(Decisoes(), QStringList({"CNF 111", "NCN 222", "NCN 333"}));
    for (const char *f : {"INTPOS1.001", "INTPOS1.zel", "INTPOS2.001", "INTPOS2.zel", "INTPOS3.001"})
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(f))) << f;
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 11")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where id = 3")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 12")), 1);
}

TEST_F(PendenciaTEF, KeptReplyAndDialManager) {
    // The dial manager undoes the pending transactions of zelimos not booked. A reply left in the reply
    // folder is kept beside the program first and settled with the copies.
    PAF.sTipoTef = 0;
    Zelimo(10, "N");
    Copia(1, "111", 10);
    QFile resposta(Base + QStringLiteral("Resp/INTPOS.001"));
    ASSERT_TRUE(resposta.open(QIODevice::WriteOnly));
    resposta.write(Folder.Read(QStringLiteral("INTPOS1.001")));
    resposta.close();
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    PAF.VerificaResolvePendenciaTEF();
    ASSERT_TRUE(Standin->EsperaPedidos(4));
    EXPECT_EQ(Decisoes(), QStringList({"NCN 111", "NCN 111"}));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS.001")));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("INTPOS1.001")));
    EXPECT_FALSE(resposta.exists());
}

// The dial manager too confirms the card of a booked sale (the closing confirms only after the booking, so
// a stop in between leaves it pending), undoes every other, and an undone card of a zelimo still open is no
// longer among its payments.
TEST_F(PendenciaTEF, DialManagerConfirmsTheCardOfABookedSaleAndUndoesTheOthers) {
    PAF.sTipoTef = 0;
    Zelimo(10, "S");
    Zelimo(11, "N");
    Pagamento(1, 10, "S", "S", "111");
    Pagamento(2, 11, "S", "S", "333");
    Copia(1, "111", 10);
    Copia(2, "222", -1);
    Copia(3, "333", 11);
    Standin = std::make_unique<TefStandin>(Base, "");
    Clock.SetRealPauses(true);
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    Dialogs.ExpectBox(QStringLiteral("Cancelada a Transação")).Containing();
    PAF.VerificaResolvePendenciaTEF();
    ASSERT_TRUE(Standin->EsperaPedidos(6));
    EXPECT_EQ(Decisoes(), QStringList({"CNF 111", "NCN 222", "NCN 333"}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 10")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from zelimo_formapag where idzelimo = 11")), 0);
    for (const char *f : {"INTPOS1.001", "INTPOS2.001", "INTPOS3.001", "INTPOS3.zel"})
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(f))) << f;
}

TEST_F(PendenciaTEF, NothingPendingStillCleansTheExchangeFolders) {
    PAF.sTipoTef = 1;
    for (const char *f : {"Resp/INTPOS.STS", "Req/IntPos.001"}) {
        QFile arquivo(Base + QString::fromLatin1(f));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    PAF.VerificaResolvePendenciaTEF();
    EXPECT_FALSE(QFile::exists(Base + QStringLiteral("Resp/INTPOS.STS")));
    EXPECT_FALSE(QFile::exists(Base + QStringLiteral("Req/IntPos.001")));
}

} // namespace
