// The printing roads against real peers: a CUPS scheduler with raw queues on capturing sockets, pseudo-
// terminals and FIFOs as printer ports, and a listener on 127.0.0.1.
#include "CharPrinter.h"
#include "CupsServer.h"
#include "IniFiles.h"
#include "Paths.h"
#include "RawPrinter.h"
#include "uFuncoesPAFECF.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The queues of the scheduler, made once per test program.
struct Filas {
    CaptureListener *Slip = nullptr;
    // Both pointers stay null when there is no server, so a test may use them only after SetUp has
    // seen Ok. Nothing here deletes the listeners.
    CaptureListener *Padrao = nullptr;
    bool Ok = false;
};

// Builds the queues on the first call and hands the same object to each later one. The flag is set
// before the work starts, so a failed setup is not tried again: later calls return with Ok still
// false and the tests stop in SetUp.
Filas &Prepara() {
    static Filas filas;
    static bool feito = false;
    if (feito) return filas;
    feito = true;
    CupsServer *cups = CupsServer::Shared();
    if (!cups) return filas;
    filas.Slip = cups->AddRawQueue(QStringLiteral("slip"));
    filas.Padrao = cups->AddRawQueue(QStringLiteral("padrao"));
    // These two listeners are not kept in Filas, since no test reads a job from them; the pointers
    // only show that the queues were made.
    CaptureListener *parada = cups->AddRawQueue(QStringLiteral("parada"));
    CaptureListener *recusa = cups->AddRawQueue(QStringLiteral("recusa"));
    // The chain stops at the first failure, so the two admin commands run only when all four
    // queues exist. A disabled queue still takes jobs but does not print them, while a rejecting
    // one refuses them on submission, which gives two different failures to report.
    filas.Ok = filas.Slip && filas.Padrao && parada && recusa &&
               cups->Admin(QStringLiteral("cupsdisable"), {QStringLiteral("parada")}) &&
               cups->Admin(QStringLiteral("cupsreject"), {QStringLiteral("recusa")});
    if (!filas.Ok) ADD_FAILURE() << cups->Error().toStdString();
    return filas;
}

class RawRoads : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running. It also guards the next
        // statement: Ok can be true only when Shared() gave a server.
        ASSERT_TRUE(Prepara().Ok);
        // The default queue is the case's own: the fixture puts back at the end what it found.
        ASSERT_TRUE(CupsServer::Shared()->SetDefault(QStringLiteral("padrao")));
    }
    // Initialised while the fixture is constructed, so the queues exist before SetUp runs. The
    // listeners are shared by the tests of this program, so a test that causes a job should also
    // take it with NextJob, or the next test would read it as its own.
    Filas &F = Prepara();
};

TEST_F(RawRoads, RawJobReachesTheQueueWholeAndExact) {
    // The accented name puts a non-ASCII character in the slip, so the byte comparison below also
    // catches a road that re-encodes what it is given.
    QByteArray slip = Slips::Suprimento(0, Now(), QStringLiteral("MARIA"), QStringLiteral("JOSÉ"), 10);
    slip += QByteArray(300, 'x'); // longer than 256 bytes, whole
    const auto r = RawPrinter::EnviaFila(QStringLiteral("slip"), slip, QStringLiteral("Teste"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    EXPECT_EQ(F.Slip->NextJob(), slip);
}

TEST_F(RawRoads, UnknownStoppedAndRejectingQueuesReportFailure) {
    for (const char *fila : {"nao_existe", "parada", "recusa"}) {
        SCOPED_TRACE(fila);
        const auto r = RawPrinter::EnviaFila(QLatin1String(fila), "x", QStringLiteral("Teste"));
        EXPECT_FALSE(r.Ok);
        // The message has to name the queue, whichever of the three reasons made the job fail.
        EXPECT_TRUE(r.Erro.contains(QLatin1String(fila))) << r.Erro.toStdString();
    }
}

// What the operator reads of a printing failure: the queue, the port or the address, and what to check, in
// our words; the print server's or the system's own text goes to the error log.
TEST_F(RawRoads, PrintingFailuresAreToldInPortugueseAndTheLibrarysTextLogged) {
    const QString log = NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                   QStringLiteral("\\Impressao.log"));
    // Reads the log afresh on each call and gives an empty string when it cannot be opened, so a
    // missing log fails the comparisons below. Decoding as Latin-1 matters: the expected messages
    // have accents, and they match only if the log was written in that encoding.
    const auto registrado = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    // Starts from no log, so text left by an earlier failure cannot satisfy the checks.
    QFile::remove(log);
    const auto fila = RawPrinter::EnviaFila(QStringLiteral("nao_existe"), "x", QStringLiteral("Teste"));
    EXPECT_FALSE(fila.Ok);
    EXPECT_EQ(fila.Erro,
              QStringLiteral("Impressora \"nao_existe\" não encontrada. Verifique se a impressora está "
                             "instalada no computador com esse nome e se o nome configurado no caixa "
                             "está certo."));
    EXPECT_TRUE(registrado().contains(fila.Erro));
    // CUPS keeps only its latest error, so this has to be read before anything else talks to the
    // scheduler.
    EXPECT_TRUE(registrado().contains(QString::fromUtf8(cupsLastErrorString())))
        << registrado().toStdString();
    // The slip road tells the operator the same words.
    TFuncoesPAF paf;
    paf.gImpressora = QStringLiteral("nao_existe");
    EXPECT_FALSE(paf.EfetuaSuprimentoNFCe("001", "MARIA", 0, 10, "JOSE"));
    EXPECT_EQ(paf.sErroImpressao, fila.Erro);
    // The expected box is registered before the call that shows it. AvisaFalhaImpressao takes its
    // text from the failure that EfetuaSuprimentoNFCe left in sErroImpressao.
    Dialogs.ExpectBox(fila.Erro).WithIcon(mtWarning);
    paf.AvisaFalhaImpressao();
    Dialogs.VerifyAllShown();

    // Listening without a port number lets the system choose a free one. Once the listener is
    // closed nobody answers there, so a connection to that port is refused at once instead of
    // running into the timeout.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const quint16 porta = servidor.serverPort();
    servidor.close();
    const QString fifo = Folder.Path(QStringLiteral("fifo-sem-leitor"));
    // Opening a FIFO for writing without blocking fails with ENXIO while it has no reader, which
    // stands for a port with no printer behind it. A blocking open would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString ausente = Folder.Path(QStringLiteral("LPT7"));
    struct Caso {
        const char *Nome;
        // The lambdas capture the locals by reference, so they may run only inside this test, as
        // the loop below does.
        std::function<TResultadoImpressao()> Envia;
        QString Erro;
        QString Detalhe; // the system's or the network library's own words, in the log only
    };
    const auto sistema = [](int erro) { return QString::fromLocal8Bit(std::strerror(erro)); };
    const QString verifique = QStringLiteral(". Verifique o cabo, a impressora e a porta configurada.");
    const Caso casos[] = {
        {"missing port", [&] { return RawPrinter::EnviaDispositivo(ausente, "x"); },
         QStringLiteral("Falha ao abrir \"%1\": a porta não existe neste computador").arg(ausente) +
             verifique,
         sistema(ENOENT)},
        {"port with nobody on it", [&] { return RawPrinter::EnviaDispositivo(fifo, "x"); },
         QStringLiteral("Falha ao abrir \"%1\": não há impressora ligada à porta").arg(fifo) + verifique,
         sistema(ENXIO)},
        {"closed socket",
         [&] { return RawPrinter::EnviaSocket(QStringLiteral("127.0.0.1"), porta, "x", 2000); },
         QStringLiteral(
             "Falha ao conectar com a impressora em 127.0.0.1:%1: conexão recusada. Verifique se ela "
             "está ligada e na rede, e o endereço configurado.")
             .arg(porta),
         QStringLiteral("Connection refused")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case gets an empty log, otherwise the detail of one failure could be found while
        // checking the next.
        QFile::remove(log);
        const TResultadoImpressao r = caso.Envia();
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Erro, caso.Erro);
        const QString texto = registrado();
        EXPECT_TRUE(texto.contains(caso.Erro)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(caso.Detalhe, Qt::CaseInsensitive)) << texto.toStdString();
        // The other half of the rule: the technical text that was just found in the log must not
        // reach the operator's message.
        EXPECT_FALSE(r.Erro.contains(caso.Detalhe, Qt::CaseInsensitive));
    }
}

TEST_F(RawRoads, TerminalSlipsGoToTheSlipPrinterAndFailuresAreReported) {
    TFuncoesPAF paf;
    paf.gImpressora = QStringLiteral("slip");
    ASSERT_TRUE(paf.EmiteGerencialPromocionalNFCe(250, QStringLiteral("42")));
    EXPECT_EQ(F.Slip->NextJob(), Slips::Promocional(250, QStringLiteral("42")));
    // The same object is pointed at the stopped queue, which shows that gImpressora is read again
    // for each slip. The failure comes back as false with its text in sErroImpressao.
    paf.gImpressora = QStringLiteral("parada");
    EXPECT_FALSE(paf.EfetuaSuprimentoNFCe("001", "MARIA", 0, 10, "JOSE"));
    EXPECT_FALSE(paf.sErroImpressao.isEmpty());
}

TEST_F(RawRoads, CharPrinterSendsOneJobToTheDefaultQueue) {
    EXPECT_EQ(RawPrinter::FilaPadrao(), QStringLiteral("padrao"));
    TFuncoesPAF paf;
    ASSERT_TRUE(paf.EmiteCupomCancelaento(QStringLiteral("MARIA"), QStringLiteral("123")))
        << paf.sErroImpressao.toStdString();
    // Now() is called again to build the expected slip, so the comparison holds only if the clock
    // gives the same printed time as when the slip was made.
    EXPECT_EQ(F.Padrao->NextJob(),
              Slips::Cancelamento(Now(), QStringLiteral("MARIA"), QStringLiteral("123")));
    // The two pieces, 2 and 8 bytes long, must arrive as one job of 10 bytes when CloseDoc is
    // called. Two separate jobs would make NextJob return only the first piece.
    TCharPrinter impressora;
    impressora.OpenDoc(QStringLiteral("Mesa"));
    impressora.SendData(QByteArray("\x1B\x40"));
    impressora.SendData(QStringLiteral("MESA 5\r\n"));
    ASSERT_TRUE(impressora.CloseDoc());
    EXPECT_EQ(F.Padrao->NextJob(), QByteArray("\x1B\x40MESA 5\r\n"));
}

TEST_F(RawRoads, DrawerPulseByModel) {
    gModoNFCe = 1;
    // The mode is a global, so the guard puts it back even when an ASSERT leaves the test early.
    const auto restaura = qScopeGuard([] { gModoNFCe = 0; });
    TFuncoesPAF paf;
    paf.gImpressora = QStringLiteral("slip");
    paf.gModelImpTer = 0;
    ASSERT_TRUE(paf.AbreGavetaDinheiro());
    EXPECT_EQ(F.Slip->NextJob(), QByteArray("\x1B\x76\x36\x30"));

    // A listener outside CUPS: with model 1 the pulse goes to the address in gConexaoImp, while
    // model 0 used the queue in gImpressora, which is still set to the slip printer.
    CaptureListener porta;
    paf.gModelImpTer = 1;
    paf.gConexaoImp = QStringLiteral("socket://127.0.0.1:%1").arg(porta.Port());
    ASSERT_TRUE(paf.AbreGavetaDinheiro());
    // The length is given because the third byte is zero. Without it the array would end there and
    // hold 2 bytes instead of 7.
    EXPECT_EQ(porta.NextJob(), QByteArray("\x1B\x70\x00\x0A\x64\r\n", 7));

    paf.gConexaoImp = QStringLiteral("cups:parada");
    Dialogs.ExpectError(
        QStringLiteral("Erro de cominucação com a impressora! Verifique se a mesma esta compartilhada."));
    EXPECT_FALSE(paf.AbreGavetaDinheiro());
}

TEST_F(RawRoads, TextDeviceLaysOutLinesAndPages) {
    // One form feed parts the text into two pages. The escape byte and the letter after it are
    // dropped, so the second line reads LINHA UM, and the line end that closes each page adds no
    // empty line.
    const QByteArray texto("Documento Vinculado\r\nLINHA \x1B\x69UM\r\n\x0CSEGUNDA\r\n");
    const auto paginas = RawPrinter::PaginasTexto(texto);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_EQ(paginas[0], QStringList({"Documento Vinculado", "LINHA UM"}));
    EXPECT_EQ(paginas[1], QStringList({"SEGUNDA"}));

    const QString pdf = Folder.Path(QStringLiteral("texto.pdf"));
    ASSERT_TRUE(RawPrinter::ImprimeTextoPDF(texto, pdf).Ok);
    QProcess p;
    // Needs the pdftotext program on the path; if it cannot be started the wait below returns
    // false and the test fails. The final dash sends the text to standard output, where each page
    // ends with a form feed.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString lido = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(lido.contains(QLatin1String("LINHA UM"))) << lido.toStdString();
    EXPECT_EQ(lido.count(QLatin1Char('\f')), 2) << lido.toStdString(); // one per page
}

TEST_F(RawRoads, TextDevicePrintsOnTheDefaultPrinter) {
    const auto r = RawPrinter::ImprimeTextoPadrao("RELATORIO\r\nFIM\r\n", QStringLiteral("Fechamento"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    // The raw queue passes on what it receives without converting it, so the PDF header shows that
    // the text was already laid out as a PDF before it was submitted.
    const QByteArray job = F.Padrao->NextJob(30000);
    EXPECT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
}

TEST_F(RawRoads, CardReceiptWithoutItsCopyPrintsNothing) {
    TFuncoesPAF paf;
    paf.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
    // The listener is shared with the earlier tests and its count may already be above zero, so
    // the check compares with the count before the call.
    const int antes = F.Padrao->JobCount();
    // An earlier slip found no printer at all: this failure is of another kind and is told in its own words.
    paf.xSemImpressora = true;
    EXPECT_FALSE(paf.ImprimeTransacaoTEFNFCe(0, 1, 7, "CARTAO", "123", 10));
    EXPECT_EQ(F.Padrao->JobCount(), antes);
    Dialogs.ExpectBox(QStringLiteral("Comprovante TEF não encontrado.")).WithIcon(mtWarning);
    paf.AvisaFalhaImpressao();
    Dialogs.VerifyAllShown();
}

TEST_F(RawRoads, CardReceiptPrintsTheSavedReplyOnTheDefaultPrinter) {
    const QByteArray copia("000-000 = CRT\r\n029-001 = \"COMPROVANTE\"\r\n711-001 = \"VIA CLIENTE\"\r\n");
    // The copy's name is the ArqTemp name with the transaction number put before the extension:
    // INTPOS.001 and 7 give INTPOS7.001.
    ASSERT_TRUE(Folder.Write(QStringLiteral("INTPOS7.001"), copia));
    TFuncoesPAF paf;
    paf.ArqTemp = Folder.Path(QStringLiteral("INTPOS.001"));
    gPausaTEF = 2000;
    const auto restaura = qScopeGuard([] { gPausaTEF = 0; });
    ASSERT_TRUE(paf.ImprimeTransacaoTEFNFCe(0, 1, 7, "CARTAO", "123", 10))
        << paf.sErroImpressao.toStdString();
    // The saved reply is also copied byte for byte to IMPRIME.000 in the same folder.
    EXPECT_EQ(Folder.Read(QStringLiteral("IMPRIME.000")), copia);
    EXPECT_TRUE(F.Padrao->NextJob(30000).startsWith("%PDF"));
    ASSERT_FALSE(Clock.Sleeps().isEmpty());
    EXPECT_EQ(Clock.Sleeps().first(), 2000u); // the exchange pause comes first
}

// ---- Devices, sockets and port names ------------------------------------------------------------------

TEST_F(RawRoads, DeviceRoadWritesToAPseudoTerminalAndRefusesFiles) {
    int mestre = -1, escravo = -1;
    char nome[256];
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    // Raw mode stops the terminal from rewriting the bytes. With the usual output processing each
    // 0A would gain a 0D in front, and the 7 bytes, which hold two of them, would arrive as 9. The
    // slave end stays open so that the setting lasts until the write.
    termios t{};
    tcgetattr(escravo, &t);
    cfmakeraw(&t);
    tcsetattr(escravo, TCSANOW, &t);
    const QByteArray dados("\x1B\x70\x00\x0A\x64\r\n", 7);
    ASSERT_TRUE(RawPrinter::EnviaDispositivo(QString::fromLocal8Bit(nome), dados).Ok);
    QByteArray lido(64, 0);
    const ssize_t n = ::read(mestre, lido.data(), lido.size());
    EXPECT_EQ(lido.left(n), dados);
    ::close(escravo);
    ::close(mestre);

    const QString arquivo = Folder.Path(QStringLiteral("LPT1"));
    // An ordinary file that bears a port's name. The road must refuse it because of what it is,
    // and before writing, as the content check shows.
    ASSERT_TRUE(Folder.Write(QStringLiteral("LPT1"), "conteudo"));
    EXPECT_FALSE(RawPrinter::EnviaDispositivo(arquivo, dados).Ok);
    EXPECT_EQ(Folder.Read(QStringLiteral("LPT1")), QByteArray("conteudo")); // never truncated
    const QString ausente = Folder.Path(QStringLiteral("COM9"));
    EXPECT_FALSE(RawPrinter::EnviaDispositivo(ausente, dados).Ok);
    EXPECT_FALSE(QFile::exists(ausente)); // never created
    const QString fifo = Folder.Path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(RawPrinter::EnviaDispositivo(fifo, dados).Ok); // no reader: fails at once
}

TEST_F(RawRoads, RoadsGiveUpOnAPrinterOrServerThatStopsAnswering) {
    RawPrinter::DefineTempoMaximo(1000);
    // The time limit is shared by the whole program, so it goes back to 30 seconds however the
    // test ends.
    const auto repoe = qScopeGuard([] { RawPrinter::DefineTempoMaximo(30000); });
    // A port whose printer takes nothing more (nobody reads the other end of the pseudo-terminal).
    int mestre = -1, escravo = -1;
    char nome[256];
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    const auto fecha = qScopeGuard([&] {
        ::close(escravo);
        ::close(mestre);
    });
    termios t{};
    tcgetattr(escravo, &t);
    cfmakeraw(&t);
    tcsetattr(escravo, TCSANOW, &t);
    QElapsedTimer relogio;
    relogio.start();
    // 4 << 20 is 4,194,304 bytes, far more than a pseudo-terminal buffers. The first part is
    // accepted and then the writing stalls, so this tests a printer that stops midway and not one
    // that fails to open.
    const auto porta = RawPrinter::EnviaDispositivo(QString::fromLocal8Bit(nome), QByteArray(4 << 20, 'x'));
    EXPECT_FALSE(porta.Ok);
    EXPECT_EQ(porta.Erro, QStringLiteral("A impressora em \"%1\" não responde.").arg(QString::fromLocal8Bit(nome)));
    // The bound lies between the 1 second set here and the usual 30, so it leaves room for a slow
    // machine and still fails if the lowered limit is ignored.
    EXPECT_LT(relogio.elapsed(), 20000);

    // A print server that takes the connection (the system's listen queue does) and never answers.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    // Put back with its port: cupsServer() gives the host alone, and setting that keeps the silent port.
    const QByteArray antes = CupsServer::Shared()->Address().toUtf8();
    const QByteArray endereco = "127.0.0.1:" + QByteArray::number(mudo.serverPort());
    cupsSetServer(endereco.constData());
    const auto servidor = qScopeGuard([&] { cupsSetServer(antes.constData()); });
    relogio.restart();
    // The slip queue exists on the real scheduler, so a failure here comes from the silent server
    // and not from the queue's name.
    const auto fila = RawPrinter::EnviaFila(QStringLiteral("slip"), "x", QStringLiteral("teste"));
    EXPECT_FALSE(fila.Ok);
    EXPECT_FALSE(fila.Erro.isEmpty());
    EXPECT_LT(relogio.elapsed(), 20000);
}

TEST_F(RawRoads, SocketRoadFailsFastOnAClosedPort) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const quint16 porta = servidor.serverPort();
    servidor.close();
    // The port was free a moment ago and has no listener now, so the refusal should come well
    // before the 2000 ms limit.
    const auto r = RawPrinter::EnviaSocket(QStringLiteral("127.0.0.1"), porta, "x", 2000);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Erro.isEmpty());
}

TEST_F(RawRoads, PortNamesMapBySettingOrDefault) {
    TIniFile ini(cArqVerifica);
    // Only LPT2 gets a setting, so the other names in the table show the defaults.
    ini.WriteString(QStringLiteral("PORTAS"), QStringLiteral("LPT2"),
                    QStringLiteral("socket://10.0.0.5:9100"));
    // The defaults count from zero: LPT1 becomes lp0 and COM3 becomes ttyS2. A Windows share loses
    // its computer name and becomes a CUPS queue, with the space turned into an underscore. Names
    // that are already a device path, a queue or a socket address come back unchanged.
    const struct {
        const char *porta, *destino;
    } casos[] = {{"LPT1", "/dev/usb/lp0"},
                 {"LPT2", "socket://10.0.0.5:9100"},
                 {"COM3", "/dev/ttyS2"},
                 {"\\\\CAIXA01\\Elgin VOX", "cups:Elgin_VOX"},
                 {"/dev/usb/lp1", "/dev/usb/lp1"},
                 {"cups:slip", "cups:slip"},
                 {"socket://127.0.0.1:9100", "socket://127.0.0.1:9100"}};
    for (const auto &c : casos)
        EXPECT_EQ(
            RawPrinter::MapeiaPorta(QLatin1String(c.porta), TFuncoesPAF::AjustePorta(QLatin1String(c.porta))),
            QLatin1String(c.destino))
            << c.porta;
    // Each unfit character becomes its own underscore and runs are not merged, so the space and
    // the # before the 2 give two in a row.
    EXPECT_EQ(RawPrinter::NomeFila(QStringLiteral("EPSON TM/T20 #2")), QStringLiteral("EPSON_TM_T20__2"));
}

} // namespace
