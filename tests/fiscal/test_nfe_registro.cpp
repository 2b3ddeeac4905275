// Invoice documents on real Firebird files: the pool number taken by two connections at once, the two
// sequence databases (extra files with procedures of the test), the recording of an authorised document,
// the XML store, cancelling and releasing with bound values, and configNFe.ini.
#include "NFeTest.h"

#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "TillDatabase.h"
#include "uLibrary.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>

namespace {

// These tests drive the data module Dm against real Firebird files and read the rows back with
// SQL. Checks on the main database use Scalar or Texto; Le and Contador take a connection, so a
// test can look at a second till or a sequence database. Which databases Dm works on is chosen
// through the globals gConexaoPrincipal, gConexaoSequencia and gConexaoSequenciaSVR. Tests that
// point these at a local TSQLConnection must move them back, or set them to null, before that
// object is closed and destroyed.
class NFeRegistro : public NFeTest {
protected:
    // A sequence database: table SEQUENCIA keyed by the given column and the procedure that moves its
    // counter on and returns the new number.
    QString BancoSequencia(const QString &nome, const QString &chave, const QString &tipoChave) {
        const QString arquivo = Pasta.filePath(nome);
        QProcess isql;
        // With -b isql stops at the first failing statement and exits non-zero, which is what lets
        // the exit code check below notice a broken script.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b")});
        EXPECT_TRUE(isql.waitForStarted());
        // SET TERM makes ^ the terminator while the procedure is declared, so the semicolons in
        // its body don't end the statement early. UPDATE ... RETURNING moves the counter and reads
        // the new value in one statement, and SUSPEND hands it out as a row so the procedure can
        // be selected from. The three-argument arg() fills the placeholders in one pass, so a
        // percent sign in the path is not substituted again.
        const QString script =
            QStringLiteral(
                "SET SQL DIALECT 3;\n"
                "CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n"
                "CREATE TABLE SEQUENCIA (%2 %3 NOT NULL PRIMARY KEY, SEQUENCIA INTEGER NOT NULL);\n"
                "SET TERM ^;\n"
                "CREATE PROCEDURE PROC_RETORNA_SEQUENCIA (PCHAVE %3) RETURNS (NUMERO_DOC INTEGER) AS\n"
                "BEGIN\n"
                "  UPDATE SEQUENCIA SET SEQUENCIA = SEQUENCIA + 1 WHERE %2 = :PCHAVE\n"
                "    RETURNING SEQUENCIA INTO :NUMERO_DOC;\n"
                "  SUSPEND;\n"
                "END^\n"
                "SET TERM ;^\n"
                "COMMIT;\n")
                .arg(arquivo, chave, tipoChave);
        isql.write(script.toUtf8());
        // isql reads its script from standard input; closing the channel gives it the end of file
        // on which it finishes. Left open, the wait below would run to its 60 second limit.
        isql.closeWriteChannel();
        EXPECT_TRUE(isql.waitForFinished(60000));
        EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
        return arquivo;
    }
    // ASSERT macros need a function returning void, hence the separate helper. A failure leaves
    // only this helper: the calling test is marked failed but runs on.
    void Abre(TSQLConnection &c, const QString &arquivo) { ASSERT_NO_THROW(AbreBancoCaixa(c, arquivo)); }
    static void Contador(TSQLConnection &c, const QString &sql) { c.ExecuteDirect(sql); }
    // Returns the first column of the first row, so the query has to yield a row; the sequence
    // tables used here hold exactly one.
    static int Le(TSQLConnection &c, const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SQL().Add(sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    QString Texto(const QString &sql) { return Scalar(sql).toString(); }
};

// Two tills on one database file look up the same lowest free number; only the first to mark it gets it,
// and the other's build goes on to the next free one.
TEST_F(NFeRegistro, TwoConnectionsTakingPoolNumbersAtOnce) {
    // The test relies on 1 and 2 both being free: 1 is fought over and 2 is what the loser ends up
    // with.
    Pool(1, 3);
    TSQLConnection outroCaixa;
    Abre(outroCaixa, Conexao.Database);
    TItem item;
    const int nosso = Zelimo({item}, {{.Tipo = 0, .Valor = 10}});
    const int deles = Zelimo({item}, {{.Tipo = 0, .Valor = 10}});

    // Looking a number up reserves nothing, which is why the second connection is given 1 as well
    // a moment later.
    EXPECT_EQ(Dm->RetornaNumeroDocRetaguardanovo(), 1);
    // Swapping the global turns the same Dm into the other till; the lookup and the marking that
    // follow run on outroCaixa.
    gConexaoPrincipal = &outroCaixa;
    EXPECT_EQ(Dm->RetornaNumeroDocRetaguardanovo(), 1);
    EXPECT_TRUE(Dm->Grava_Sequencial_Usado(QString::number(deles), QStringLiteral("1")));
    gConexaoPrincipal = &Conexao;
    // Number 1 already belongs to deles, so marking it must report false and leave the owner in
    // place. The caller has to act on that result, since the earlier lookup proves nothing by now.
    EXPECT_FALSE(Dm->Grava_Sequencial_Usado(QString::number(nosso), QStringLiteral("1")));
    EXPECT_EQ(Le(outroCaixa, QStringLiteral("select codigo_zelimo from sequencia where sequencia = 1")),
              deles);

    ASSERT_TRUE(Dm->GerarNFe(nosso, false, true, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // The number in the built document and the pool row marked for the zelimo must be the same,
    // otherwise the pool would offer a number already in use.
    EXPECT_EQ(Acbr.NotasFiscais.at(0).Ide.nNF, 2);
    EXPECT_EQ(Scalar(QStringLiteral("select codigo_zelimo from sequencia where sequencia = 2")).toInt(),
              nosso);
    // One number per document: the failed attempt on 1 must not have used up a further pool row.
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from sequencia where codigo_zelimo is not null")).toInt(), 2);
    outroCaixa.Close();
}

// With both sequence databases present, the next number is one above the higher counter, and both
// counters end on it. This keeps a till that was ahead, or behind, from handing out a number
// twice.
TEST_F(NFeRegistro, SequenceDatabasesAgreeOnTheNextNumber) {
    TSQLConnection local, servidor;
    Abre(local,
         BancoSequencia(QStringLiteral("SEQ.FDB"), QStringLiteral("ID_EMPRESA"), QStringLiteral("INTEGER")));
    // The two databases key their counter differently: the local one by an integer company id, the
    // server by the CNPJ as text. The procedure only moves a row whose key matches, so the keys
    // inserted below must be those Dm passes in.
    Abre(servidor,
         BancoSequencia(QStringLiteral("SEQSVR.FDB"), QStringLiteral("CNPJ"), QStringLiteral("VARCHAR(14)")));
    Contador(local, QStringLiteral("insert into sequencia (id_empresa, sequencia) values (1, 0)"));
    Contador(servidor,
             QStringLiteral("insert into sequencia (cnpj, sequencia) values ('12345678000195', 0)"));
    struct Caso {
        int Servidor, Local, Esperado, ServidorDepois, LocalDepois;
    };
    // For 10 and 20 the procedures alone would give 11 and 21; 21 is returned and the server is
    // raised to it. For 30 and 20 the server leads, so 31 is returned and the local counter jumps
    // from 20 to 31. Equal counters of 20 simply both move to 21.
    for (const Caso &c : {Caso{10, 20, 21, 21, 21}, Caso{30, 20, 31, 31, 31}, Caso{20, 20, 21, 21, 21}}) {
        SCOPED_TRACE(testing::Message() << c.Servidor << " " << c.Local);
        Contador(servidor, QStringLiteral("update sequencia set sequencia = %1").arg(c.Servidor));
        Contador(local, QStringLiteral("update sequencia set sequencia = %1").arg(c.Local));
        gConexaoSequencia = &local;
        gConexaoSequenciaSVR = &servidor;
        EXPECT_EQ(Dm->RetornaNumeroDocRetaguarda(), c.Esperado);
        EXPECT_EQ(Le(servidor, QStringLiteral("select sequencia from sequencia")), c.ServidorDepois);
        EXPECT_EQ(Le(local, QStringLiteral("select sequencia from sequencia")), c.LocalDepois);
    }

    // Without the local database the server's number stands.
    Contador(servidor, QStringLiteral("update sequencia set sequencia = 40"));
    // A null pointer stands for a database that is not there. The server's counter was just set to
    // 40, so 41 must come from it alone.
    gConexaoSequencia = nullptr;
    EXPECT_EQ(Dm->RetornaNumeroDocRetaguarda(), 41);
    // Without either: the number after the highest one used by a document with a key, never a used one;
    // a zelimo with an empty key used none.
    gConexaoSequenciaSVR = nullptr;
    // Numbers 45 and 44 get a key, 99 gets an empty one and 98 is given none, so the highest that
    // counts is 45 and the next is 46. Creating 44 after 45 shows that the highest number decides,
    // not the latest row. In these updates arg() replaces both occurrences of %1 with the zelimo's
    // id.
    TItem item;
    Exec(QStringLiteral("update zelimo set chave_nfe = 'K%1' where id = %1")
             .arg(Zelimo({item}, {}, 0, 0, QStringLiteral("0000000045"))));
    Exec(QStringLiteral("update zelimo set chave_nfe = 'K%1' where id = %1")
             .arg(Zelimo({item}, {}, 0, 0, QStringLiteral("0000000044"))));
    Exec(QStringLiteral("update zelimo set chave_nfe = '' where id = %1")
             .arg(Zelimo({item}, {}, 0, 0, QStringLiteral("0000000099"))));
    Zelimo({item}, {}, 0, 0, QStringLiteral("0000000098"));
    EXPECT_EQ(Dm->RetornaNumeroDocRetaguarda(), 46);
    // Of the two numbers with a key, 44 is the lower one.
    EXPECT_EQ(Dm->RetornaNumPriNFe(), 44);
    local.Close();
    servidor.Close();
}

TEST_F(NFeRegistro, AuthorisedDocumentRecordedOnItsZelimo) {
    TItem item;
    const int comLote = Zelimo({item}, {});
    const int semLote = Zelimo({item}, {});
    const QString chave = QStringLiteral("35250312345678000195650010000000011000000019");
    // No status is passed here, and the row is expected to hold 100.
    Dm->GravaChaveNFEZelimo(chave, QStringLiteral("135250000000001"), QStringLiteral("135250000000001"),
                            QStringLiteral("ab+/cd="), QStringLiteral("SP_NFCE_PL_009"), QStringLiteral("7"),
                            QStringLiteral("nota.xml"), 1, comLote);
    // The blank lot and the empty file name must end up as null, not as blanks. The status 150 is
    // passed explicitly and has to replace the default.
    Dm->GravaChaveNFEZelimo(QStringLiteral("K2"), QStringLiteral("P2"), QStringLiteral("P2"), QString(),
                            QString(), QStringLiteral("  "), QString(), 9, semLote, QStringLiteral("150"));
    // In Firebird, joining a null with || makes the whole text null, so a null in a column without
    // coalesce fails the comparison outright. The lot and file name fall back to a dash, which
    // tells null from empty; the digest and application version fall back to empty, so for those
    // two null and empty look alike.
    const QString linha = QStringLiteral(
        "select confirmada || '|' || chave_nfe || '|' || status_nfe || '|' || "
        "protocolo_nfe || '|' || recibo_nfe || '|' || coalesce(digestvalue, '') || '|' || "
        "coalesce(ver_aplicacao, '') || '|' || nfe_tipoemiss || '|' || "
        "coalesce(num_lote, '-') || '|' || coalesce(nome_arqxml, '-') from zelimo where id = %1");
    EXPECT_EQ(Texto(linha.arg(comLote)),
              QStringLiteral("S|") + chave +
                  QStringLiteral("|100|135250000000001|135250000000001|ab+/cd=|SP_NFCE_PL_009|1|7|nota.xml"));
    EXPECT_EQ(Texto(linha.arg(semLote)), QStringLiteral("S|K2|150|P2|P2|||9|-|-"));
    // Recording the authorisation also fills in the delivery date.
    EXPECT_FALSE(
        Scalar(QStringLiteral("select data_entrega from zelimo where id = %1").arg(comLote)).isNull());
    // The recorded rows carry their digest: the verification does not flag them.
    for (const int id : {comLote, semLote})
        EXPECT_TRUE(Dm->VerificaMD5Registro(0, id, 0)) << id;
}

TEST_F(NFeRegistro, XmlStoreRoundTripShownAsTextWithNoFileWritten) {
    const QString chave = QStringLiteral("35250312345678000195650010000000011000000019");
    // The apostrophe, the accented letter and the &amp; entity are there on purpose: they must
    // come back unchanged through the SQL, the database character set and the text widget.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\">"
                                       "<xNome>PADARIA D'ÁGUA &amp; CIA</xNome></nfeProc>");
    Dm->GravaArquivoXML(QStringLiteral("NFe") + chave, xml);
    EXPECT_EQ(Texto(QStringLiteral("select usuario from nfe_xml")), QStringLiteral("USUÁRIO"));
    // A second write under the same key replaces the stored text, so one row remains and the
    // lookup below finds the version with the trailing comment.
    Dm->GravaArquivoXML(QStringLiteral("NFe") + chave, xml + QStringLiteral("<!-- 2 -->"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from nfe_xml")).toInt(), 1);

    QPlainTextEdit memo, visor;
    // The document is stored under the key with its NFe prefix but looked up by the bare key, and
    // both must lead to the same row.
    ASSERT_TRUE(Dm->LocalizaXMLBanco(memo, chave));
    EXPECT_EQ(memo.toPlainText(), xml + QStringLiteral("<!-- 2 -->"));
    // As a bound value this text is just a key that no row has. Pasted into the statement, its
    // condition would be true for the stored row and the lookup would succeed.
    EXPECT_FALSE(Dm->LocalizaXMLBanco(memo, QStringLiteral("0' or '1'='1")));
    Dm->LoadXML(memo, visor);
    EXPECT_EQ(visor.toPlainText(), memo.toPlainText());
    EXPECT_TRUE(visor.isReadOnly());
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("temp.xml")));
    EXPECT_TRUE(QDir(ProgramFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
}

// Three zelimos cover the cases: status 100 authorised, 150 authorised late and 110 denied. The
// first two may be cancelled, the denied one may not. The later checks build on the state left by
// the earlier ones, so their order matters.
TEST_F(NFeRegistro, CancelReleaseAndContingencyCheckBindTheirValues) {
    TItem item;
    const int autorizado = Zelimo({item}, {}, 0, 0, QStringLiteral("0000000045"));
    const int foraPrazo = Zelimo({item}, {});
    const int negado = Zelimo({item}, {});
    Exec(QStringLiteral("update zelimo set chave_nfe = 'K1', status_nfe = '100', nfe_tipoemiss = 1, coo = 5 "
                        "where id = %1")
             .arg(autorizado));
    Exec(QStringLiteral(
             "update zelimo set chave_nfe = 'K2', status_nfe = '150', nfe_tipoemiss = 1 where id = %1")
             .arg(foraPrazo));
    Exec(QStringLiteral(
             "update zelimo set chave_nfe = 'K3', status_nfe = '110', nfe_tipoemiss = 1 where id = %1")
             .arg(negado));

    EXPECT_FALSE(Dm->Grava_CancelamentoNFCe(QStringLiteral("' or '1'='1"), QStringLiteral("101")));
    EXPECT_FALSE(Dm->Grava_CancelamentoNFCe(QStringLiteral("K3"), QStringLiteral("101")));
    // Counted before the valid cancellations, so a refused call that still changed a row would
    // show up.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo where cancelado = 'S'")).toInt(), 0);
    EXPECT_TRUE(Dm->Grava_CancelamentoNFCe(QStringLiteral("K1"), QStringLiteral("101")));
    // The status handed in is what gets stored, 101 for the first and 135 for this one.
    EXPECT_TRUE(Dm->Grava_CancelamentoNFCe(QStringLiteral("K2"), QStringLiteral("135")));
    EXPECT_EQ(
        Texto(QStringLiteral("select cancelado || status_nfe from zelimo where id = %1").arg(autorizado)),
        QStringLiteral("S101"));
    EXPECT_EQ(
        Texto(QStringLiteral("select cancelado || status_nfe from zelimo where id = %1").arg(foraPrazo)),
        QStringLiteral("S135"));
    EXPECT_EQ(Texto(QStringLiteral("select cancelado || status_nfe from zelimo where id = %1").arg(negado)),
              QStringLiteral("N110"));

    // The zelimo with number 45 is already cancelled at this point and still counts as a
    // duplicate, because its key has not been released yet.
    EXPECT_TRUE(Dm->VerificaDuplicidadeNFCe(QStringLiteral("0000000045")));
    EXPECT_FALSE(Dm->VerificaDuplicidadeNFCe(QStringLiteral("0000000046")));
    EXPECT_FALSE(Dm->VerificaDuplicidadeNFCe(QStringLiteral("' or ''='")));

    Dm->LiberaNFCeNovaEmissao(autorizado);
    // coalesce gives the first value that is not null, so a null result proves that key, coo,
    // emission type and status were cleared together. The coo was set to 5 above so that clearing
    // it can be seen.
    EXPECT_TRUE(
        Scalar(QStringLiteral(
                   "select coalesce(chave_nfe, coo, nfe_tipoemiss, status_nfe) from zelimo where id = %1")
                   .arg(autorizado))
            .isNull());

    // Only a live document with a real key issued outside the normal form counts as contingency.
    EXPECT_FALSE(Dm->VerificaNFeContingencia());
    // The same row is taken through the conditions: emission type 9 with an empty key gives false,
    // a key on a cancelled row gives false, and only the key with cancelado back to N gives true.
    // The other two rows can't interfere, one having its type cleared and the other keeping type
    // 1.
    Exec(QStringLiteral("update zelimo set chave_nfe = '', nfe_tipoemiss = 9 where id = %1").arg(negado));
    EXPECT_FALSE(Dm->VerificaNFeContingencia());
    Exec(QStringLiteral("update zelimo set chave_nfe = 'K9', cancelado = 'S' where id = %1").arg(negado));
    EXPECT_FALSE(Dm->VerificaNFeContingencia());
    Exec(QStringLiteral("update zelimo set cancelado = 'N' where id = %1").arg(negado));
    EXPECT_TRUE(Dm->VerificaNFeContingencia());
}

TEST_F(NFeRegistro, SettingsFileRoundTripWithSealedPasswords) {
    const QString arquivo = ProgramFolder() + QStringLiteral("configNFe.ini");
    // No file: the defaults.
    Dm->LeArqIniNFe();
    EXPECT_EQ(Dm->sFormas, 0);
    EXPECT_EQ(Dm->sLogoMarca, QStringLiteral("C:\\logo.jpg"));
    EXPECT_TRUE(Dm->sSalvaArq);
    EXPECT_EQ(Dm->sPathArq, QStringLiteral("C:\\"));
    EXPECT_EQ(Dm->sVerProc, QStringLiteral("1.0.0.0"));
    EXPECT_TRUE(Dm->sSenha.isEmpty());

    Dm->sFormas = 9;
    Dm->sSalvaArq = false;
    Dm->sCertificado = QStringLiteral("/etc/zelimo/a1.pfx");
    // The accented letter checks that sealing and opening keep text beyond ASCII.
    Dm->sSenha = QStringLiteral("Zélimo#1");
    Dm->sSerial = QStringLiteral("ABC");
    Dm->sUFWS = QStringLiteral("SP");
    Dm->sAmbiente = 1;
    Dm->sHost = QStringLiteral("proxy.local");
    Dm->sPorta = QStringLiteral("3128");
    Dm->sUsuario = QStringLiteral("proxyuser");
    Dm->sSenhaWS = QStringLiteral("proxy-segredo");
    Dm->sSMPTHost = QStringLiteral("smtp.local");
    Dm->sSMTPPort = QStringLiteral("587");
    Dm->sSMTPUsu = QStringLiteral("loja");
    Dm->sSMTPPass = QStringLiteral("smtp-segredo");
    Dm->GravaArqIniNFe();
    const QByteArray texto = LeArquivo(arquivo);
    // The third fragment is the plain ASCII tail of the certificate password. It would be found in
    // the file whichever encoding the accented letter had been written in.
    for (const char *segredo : {"proxy-segredo", "smtp-segredo", "limo#1"})
        EXPECT_FALSE(texto.contains(segredo)) << segredo;
    EXPECT_TRUE(texto.contains("SALVA_ARQUIVO=0"));

    TDmVarnel &d = *Dm;
    // The fields are set to values other than those saved, so the checks after loading can only
    // pass if the values came from the file.
    d.sFormas = d.sAmbiente = 0;
    d.sSalvaArq = true;
    for (QString *s : {&d.sCertificado, &d.sSenha, &d.sSerial, &d.sUFWS, &d.sHost, &d.sPorta, &d.sUsuario,
                       &d.sSenhaWS, &d.sSMPTHost, &d.sSMTPPort, &d.sSMTPUsu, &d.sSMTPPass})
        s->clear();
    d.LeArqIniNFe();
    EXPECT_EQ(d.sFormas, 9);
    EXPECT_FALSE(d.sSalvaArq);
    EXPECT_EQ(d.sCertificado, QStringLiteral("/etc/zelimo/a1.pfx"));
    EXPECT_EQ(d.sSenha, QStringLiteral("Zélimo#1"));
    EXPECT_EQ(d.sUFWS, QStringLiteral("SP"));
    EXPECT_EQ(d.sAmbiente, 1);
    EXPECT_EQ(d.sPorta, QStringLiteral("3128"));
    EXPECT_EQ(d.sSenhaWS, QStringLiteral("proxy-segredo"));
    EXPECT_EQ(d.sSMTPUsu, QStringLiteral("loja"));
    EXPECT_EQ(d.sSMTPPass, QStringLiteral("smtp-segredo"));

    // Passwords an earlier version wrote in clear still read.
    TIniFile ini(arquivo);
    ini.WriteString(QStringLiteral("CERTIFICADO"), QStringLiteral("SENHA_CERT"), QStringLiteral("antiga"));
    ini.WriteString(QStringLiteral("EMAIL"), QStringLiteral("SMTPPASS"), QStringLiteral("velha"));
    d.LeArqIniNFe();
    EXPECT_EQ(d.sSenha, QStringLiteral("antiga"));
    EXPECT_EQ(d.sSMTPPass, QStringLiteral("velha"));
    // A sealed value moved to another key does not open there.
    ini.WriteString(
        QStringLiteral("WS"), QStringLiteral("SENHA"),
        Protege(QStringLiteral("x"), VinculoIni(QStringLiteral("configNFe.ini"), QStringLiteral("EMAIL"),
                                                QStringLiteral("SMTPPASS"))));
    d.LeArqIniNFe();
    // The field still held the proxy password from the previous load, so an empty value shows that
    // a failed opening clears it instead of keeping the old password or showing the sealed text.
    EXPECT_TRUE(d.sSenhaWS.isEmpty());
}

} // namespace
