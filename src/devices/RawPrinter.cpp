// The printing roads: CUPS raw jobs through libcups, devices through POSIX writes, sockets through Qt
// Network, the text device through Qt PrintSupport.
#include "RawPrinter.h"

#include "uLibrary.h"
#include "Win1252.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUrl>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace RawPrinter {
namespace {

// Read when a CUPS connection opens and when a device write starts, so a change made by
// DefineTempoMaximo counts from the next job on.
int gTempoMaximoMs = 30000;

// The box says what failed and what to check in our words; the print server's or the system's own words go
// to the error log for support.
TResultadoImpressao FalhaRegistrada(const QString &rotina, const QString &mensagem, const QString &detalhe) {
    GravaLogFalhaRede(QStringLiteral("Impressao"), rotina, mensagem, detalhe);
    return TResultadoImpressao::Falha(mensagem);
}

// cupsLastErrorString describes the latest libcups call, so call this before any other one,
// clean-up included.
TResultadoImpressao FalhaCups(const QString &rotina, const QString &mensagem) {
    return FalhaRegistrada(rotina, mensagem, QString::fromUtf8(cupsLastErrorString()));
}

// What a port's failure is, as the operator reads it.
struct TMotivoPorta {
    int Erro;
    const char *Texto;
};
// Keyed by errno. The texts are the middle of a sentence: FalhaPorta puts the caller's opening
// before them and the advice after them.
constexpr TMotivoPorta cMotivosPorta[] = {
    {ENOENT, "a porta não existe neste computador"},
    {EACCES, "o usuário do caixa não tem permissão de acesso à porta"},
    {EPERM, "o usuário do caixa não tem permissão de acesso à porta"},
    {EBUSY, "a porta está em uso por outro programa"},
    {ENXIO, "não há impressora ligada à porta"},
    {ENODEV, "não há impressora ligada à porta"},
    {EIO, "falha de comunicação com a impressora"},
    {EISDIR, "o caminho é uma pasta, não uma porta"},
};

QString MotivoPorta(int erro) {
    for (const TMotivoPorta &m : cMotivosPorta)
        if (m.Erro == erro) return QString::fromUtf8(m.Texto);
    // Codes outside the table still reach the operator as a number, which support can look up.
    return QStringLiteral("falha na porta (erro %1)").arg(erro);
}

// The errno value comes in as an argument, so the logging and string work done from here on cannot
// change it before it is described.
TResultadoImpressao FalhaPorta(const QString &rotina, const QString &inicio, int erro) {
    return FalhaRegistrada(rotina,
                           inicio + MotivoPorta(erro) +
                               QStringLiteral(". Verifique o cabo, a impressora e a porta configurada."),
                           QString::fromLocal8Bit(std::strerror(erro)));
}

// What a printer on the network did, as the operator reads it.
struct TMotivoSocket {
    QAbstractSocket::SocketError Erro;
    const char *Texto;
};
constexpr TMotivoSocket cMotivosSocket[] = {
    {QAbstractSocket::ConnectionRefusedError, "conexão recusada"},
    {QAbstractSocket::RemoteHostClosedError, "a impressora encerrou a conexão"},
    {QAbstractSocket::HostNotFoundError, "endereço não encontrado"},
    {QAbstractSocket::SocketTimeoutError, "a impressora não respondeu no tempo esperado"},
    {QAbstractSocket::NetworkError, "a rede não está disponível"},
};

// The first matching entry wins; other socket errors get the general text, and their detail
// reaches the log through the errorString that EnviaSocket passes.
QString MotivoSocket(QAbstractSocket::SocketError erro) {
    for (const TMotivoSocket &m : cMotivosSocket)
        if (m.Erro == erro) return QString::fromUtf8(m.Texto);
    return QStringLiteral("falha na rede");
}

// A connection of our own to the print server, bounded: connecting and every wait for an answer give up after
// the road's time instead of holding the till (the library's shared connection waits without end).
class TConexaoCups {
public:
    TConexaoCups() {
        // Server, port and encryption come from the libcups settings, and AF_UNSPEC admits IPv4
        // and IPv6. The result is null when no connection is made in time, so users of the class
        // test Http() first.
        FHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, gTempoMaximoMs,
                             nullptr);
        // httpSetTimeout counts in seconds, so 30000 ms becomes 30.0. The callback's 0 tells
        // libcups to give up when the time runs out; a non-zero answer would make it go on
        // waiting.
        if (FHttp)
            httpSetTimeout(
                FHttp, gTempoMaximoMs / 1000.0, [](http_t *, void *) { return 0; }, nullptr);
    }
    ~TConexaoCups() {
        if (FHttp) httpClose(FHttp);
    }
    // A copy would make two owners close the same connection.
    TConexaoCups(const TConexaoCups &) = delete;
    TConexaoCups &operator=(const TConexaoCups &) = delete;
    http_t *Http() const { return FHttp; }
    static TResultadoImpressao SemResposta() {
        return TResultadoImpressao::Falha(QStringLiteral("O servidor de impressão não responde (%1).")
                                              .arg(QString::fromUtf8(cupsServer())));
    }

private:
    http_t *FHttp = nullptr;
};

// printer-state 5 is "stopped".
constexpr int cEstadoParada = 5;

// Whether the queue exists, runs and takes jobs.
TResultadoImpressao VerificaFila(http_t *http, const QString &fila) {
    char uri[HTTP_MAX_URI];
    // The request travels over http whatever host is written here; the URI only names the queue to
    // the server, with special characters of the name percent-encoded.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     fila.toUtf8().constData());
    ipp_t *pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const atributos[] = {"printer-state", "printer-is-accepting-jobs"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, atributos);
    // cupsDoRequest frees pedido itself, so only the answer is left to release. It may be null,
    // which ippDelete accepts.
    ipp_t *resposta = cupsDoRequest(http, pedido, "/");
    const auto liberar = qScopeGuard([resposta] { ippDelete(resposta); });
    // IPP success codes run from 0 up to OK_CONFLICTING, so an answer that merely ignored an
    // attribute still passes. The missing queue is told apart because the operator's remedy is a
    // different one.
    if (!resposta || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            return FalhaCups(
                QStringLiteral("VerificaFila"),
                QStringLiteral("Impressora \"%1\" não encontrada. Verifique se a impressora está "
                               "instalada no computador com esse nome e se o nome configurado "
                               "no caixa está certo.")
                    .arg(fila));
        return FalhaCups(
            QStringLiteral("VerificaFila"),
            QStringLiteral("O servidor de impressão não atendeu a consulta da impressora \"%1\". "
                           "Verifique se o serviço de impressão (CUPS) está ativo.")
                .arg(fila));
    }
    // Only a state that is present and equal to 5 refuses the queue; when the server leaves the
    // attribute out, the job goes ahead. The same holds for the accepting test below.
    if (ipp_attribute_t *a = ippFindAttribute(resposta, "printer-state", IPP_TAG_ENUM);
        a && ippGetInteger(a, 0) == cEstadoParada)
        return TResultadoImpressao::Falha(QStringLiteral("Impressora \"%1\" parada.").arg(fila));
    if (ipp_attribute_t *a = ippFindAttribute(resposta, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        a && !ippGetBoolean(a, 0))
        return TResultadoImpressao::Falha(
            QStringLiteral("Impressora \"%1\" não aceita impressões.").arg(fila));
    return TResultadoImpressao::Sucesso();
}

// Every byte, then the port's own queue drained, all within the road's time: a printer that stopped taking
// bytes (paper out, flow control held) is given up with a message instead of holding the till.
TResultadoImpressao EscreveTudo(int fd, const QByteArray &dados, const QString &caminho) {
    // One deadline covers both writing and draining: with 30000 ms, 20 s spent writing leave 10 s
    // for the port to empty.
    const QDeadlineTimer prazo(gTempoMaximoMs);
    const auto naoResponde = [&] {
        // Dropping what a terminal still holds keeps the rest of the text from printing later and
        // keeps close from waiting on it. Other kinds of device have no such queue to flush.
        if (::isatty(fd)) ::tcflush(fd, TCOFLUSH);
        return TResultadoImpressao::Falha(
            QStringLiteral("A impressora em \"%1\" não responde.").arg(caminho));
    };
    qsizetype enviados = 0;
    while (enviados < dados.size()) {
        // write may take only part of the data: if 4096 of 5000 bytes go, the next turn starts at
        // offset 4096 with 904 left.
        const ssize_t n = ::write(fd, dados.constData() + enviados, size_t(dados.size() - enviados));
        if (n > 0) {
            enviados += n;
            continue;
        }
        // A signal arrived before anything was written; the same bytes are simply tried again.
        if (n < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking, so a full buffer shows up as EAGAIN. poll then sleeps
        // until there is room, for no longer than what is left of the deadline.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // A positive poll can also mean an error or a hang-up; going back to write turns that
            // into an errno that FalhaPorta can explain.
            if (!prazo.hasExpired() && ::poll(&p, 1, int(prazo.remainingTime())) > 0) continue;
            return naoResponde();
        }
        return FalhaPorta(QStringLiteral("EnviaDispositivo"),
                          QStringLiteral("Falha ao escrever em \"%1\": ").arg(caminho), errno);
    }
    if (::isatty(fd)) {
        // What the port still holds: tcdrain would wait for it without end.
        int naFila = 0;
        // TIOCOUTQ gives the count of bytes not yet sent, asked every 10 ms. If the ioctl itself
        // fails the loop ends and the job counts as sent, since write has already taken every
        // byte.
        while (::ioctl(fd, TIOCOUTQ, &naFila) == 0 && naFila > 0) {
            if (prazo.hasExpired()) return naoResponde();
            ::usleep(10000);
        }
    }
    return TResultadoImpressao::Sucesso();
}

// The font that fits 48 columns on the page width, at most 10 points.
QFont FonteFixa(QPaintDevice &dispositivo, qreal largura) {
    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    // Where the named face is not installed, the hint makes Qt look for another monospaced one.
    // The width measurement below needs that, because one 'M' stands for every column.
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    qreal pontos = 10;
    fonte.setPointSizeF(pontos);
    const qreal coluna = QFontMetricsF(fonte, &dispositivo).horizontalAdvance(QLatin1Char('M'));
    // Shrinks in proportion and never enlarges. If a column is 100 pixels at 10 points and the
    // page is 3840 wide, 48 columns need 4800, so the size becomes 10 * 3840 / 4800 = 8 points.
    // The test for a positive column avoids dividing by zero.
    if (coluna * 48 > largura && coluna > 0) fonte.setPointSizeF(pontos * largura / (coluna * 48));
    return fonte;
}

TResultadoImpressao Desenha(QPrinter &impressora, const QByteArray &texto) {
    QPainter pintor;
    // Shared by the printer and the PDF file. The file has no printer name, so the message then
    // shows the output path.
    if (!pintor.begin(&impressora))
        return TResultadoImpressao::Falha(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".")
                                              .arg(impressora.printerName().isEmpty()
                                                       ? impressora.outputFileName()
                                                       : impressora.printerName()));
    // Taken at the printer's own resolution, so the area is in the same device pixels as the font
    // metrics and the drawing coordinates.
    const QRectF area = impressora.pageLayout().paintRectPixels(impressora.resolution());
    pintor.setFont(FonteFixa(impressora, area.width()));
    const qreal altura = QFontMetricsF(pintor.font(), &impressora).lineSpacing();
    const QFontMetricsF metricas(pintor.font(), &impressora);
    bool primeira = true;
    for (const QStringList &pagina : PaginasTexto(texto)) {
        // begin has already opened the first page, so a new one is asked for only between pages;
        // otherwise the job would start with a blank sheet.
        if (!primeira) impressora.newPage();
        primeira = false;
        // drawText places the baseline, not the top of the letters, so the first line starts one
        // ascent down to stay inside the area.
        qreal y = metricas.ascent();
        for (const QString &linha : pagina) {
            // A text page longer than the paper continues on another sheet. With ascent 40,
            // spacing 50 and height 200, the baselines 40, 90, 140 and 190 fit, and the fifth
            // line, at 240, moves to the next sheet.
            if (y > area.height()) {
                impressora.newPage();
                y = metricas.ascent();
            }
            pintor.drawText(QPointF(0, y), linha);
            y += altura;
        }
    }
    // end closes the job, so a failure that appears only then is still reported.
    if (!pintor.end()) return TResultadoImpressao::Falha(QStringLiteral("Falha ao concluir a impressão."));
    return TResultadoImpressao::Sucesso();
}

} // namespace

// Turns a Windows-style printer name into a CUPS queue name. "\\servidor\HP Laser" keeps its last
// part, "HP Laser", and becomes "HP_Laser". A name already converted passes through unchanged, so
// EnviaTrabalho may safely apply it again to what MapeiaPorta produced.
QString NomeFila(const QString &impressora) {
    QString nome = impressora.trimmed();
    if (nome.startsWith(QLatin1String("\\\\"))) nome = nome.section(QLatin1Char('\\'), -1);
    for (QChar &ch : nome)
        if (ch.unicode() <= 0x20 || ch == QLatin1Char('/') || ch == QLatin1Char('#') ||
            ch == QLatin1Char('\\') || ch.unicode() == 0x7F)
            ch = QLatin1Char('_');
    return nome;
}

void DefineTempoMaximo(int milissegundos) {
    // Zero or a negative time restores the 30-second default, so the roads always have a positive
    // limit.
    gTempoMaximoMs = milissegundos > 0 ? milissegundos : 30000;
}

int TempoMaximo() {
    return gTempoMaximoMs;
}

// Empty both when the print server does not answer and when there is no default destination;
// callers cannot tell the two apart. The connection is separate from the one the job uses later.
QString FilaPadrao() {
    const TConexaoCups conexao;
    if (!conexao.Http()) return {};
    // A null name asks libcups for the default destination.
    cups_dest_t *destino = cupsGetNamedDest(conexao.Http(), nullptr, nullptr);
    if (!destino) return {};
    // The text is copied out first because cupsFreeDests releases the memory that name points to.
    const QString nome = QString::fromUtf8(destino->name);
    cupsFreeDests(1, destino);
    return nome;
}

namespace {

// One job of that document format on the queue, with the job's options ("name=value").
TResultadoImpressao EnviaTrabalho(const QString &fila, const QByteArray &dados, const QString &titulo,
                                  const char *formato,
                                  const QList<std::pair<QByteArray, QByteArray>> &opcoes) {
    // Only a name given by the caller is converted; the default one already comes from CUPS as it
    // is spelled there.
    const QString nome = fila.isEmpty() ? FilaPadrao() : NomeFila(fila);
    if (nome.isEmpty())
        return TResultadoImpressao::Nenhuma(QStringLiteral("Nenhuma impressora padrão definida."));
    const TConexaoCups conexao;
    http_t *http = conexao.Http();
    if (!http) return TConexaoCups::SemResposta();
    // Checked before the job is created, because CUPS can accept a job for a stopped queue and
    // hold it until the queue runs again.
    if (auto estado = VerificaFila(http, nome); !estado) return estado;
    // The byte arrays are kept in variables because libcups receives pointers into them, which
    // must stay valid up to the last call.
    const QByteArray fila8 = nome.toUtf8();
    const QByteArray titulo8 = titulo.toUtf8();
    const char *documento = titulo8.isEmpty() ? nullptr : titulo8.constData();
    // cupsAddOption needs the list to start as null with a count of 0. It may move the list and
    // returns the new count, so both are updated on each turn.
    cups_option_t *lista = nullptr;
    int quantas = 0;
    for (const auto &[opcao, valor] : opcoes)
        quantas = cupsAddOption(opcao.constData(), valor.constData(), quantas, &lista);
    // Captures the count and the pointer by value, so it has to stand after the loop that changes
    // them. From here every return frees the list.
    const auto liberar = qScopeGuard([quantas, lista] { cupsFreeOptions(quantas, lista); });
    // Creates the job without data and returns its number, 0 meaning refusal. The document follows
    // in the calls below.
    const int trabalho = cupsCreateJob(http, fila8.constData(), documento, quantas, lista);
    if (trabalho == 0)
        return FalhaCups(
            QStringLiteral("EnviaFila"),
            QStringLiteral("A impressora \"%1\" recusou a impressão. Verifique se ela está ligada "
                           "e se a fila de impressão está ativa.")
                .arg(nome));
    // HTTP_STATUS_CONTINUE means the server is ready for the bytes. The final 1 marks this as the
    // job's last document, so the server need not wait for another.
    bool escrito =
        cupsStartDocument(http, fila8.constData(), trabalho, documento, formato, 1) == HTTP_STATUS_CONTINUE;
    if (escrito)
        escrito = cupsWriteRequestData(http, dados.constData(), size_t(dados.size())) == HTTP_STATUS_CONTINUE;
    // Called even when the writing failed, because it ends the request and reads the server's
    // answer. Success needs both the bytes written and that answer.
    const bool aceito = cupsFinishDocument(http, fila8.constData()) == IPP_STATUS_OK;
    if (!escrito || !aceito) {
        // Built before the cancelling call below, which would replace libcups' last error with its
        // own outcome.
        const TResultadoImpressao falha =
            FalhaCups(QStringLiteral("EnviaFila"),
                      QStringLiteral("A impressão não chegou inteira à impressora \"%1\". Verifique a "
                                     "impressora e o serviço de impressão (CUPS), e imprima de novo.")
                          .arg(nome));
        // Removes the incomplete job, so that it is not left on the queue when the operator prints
        // again.
        cupsCancelJob2(http, fila8.constData(), trabalho, 0);
        return falha;
    }
    return TResultadoImpressao::Sucesso();
}

} // namespace

// The raw format tells CUPS to pass the bytes on unconverted, as printer commands inside the text
// require. An empty fila means the default destination.
TResultadoImpressao EnviaFila(const QString &fila, const QByteArray &dados, const QString &titulo) {
    return EnviaTrabalho(fila, dados, titulo, CUPS_FORMAT_RAW, {});
}

// A page of 80 by 200.5 mm gives the media "Custom.80.00x200.50mm". QByteArray::number writes a
// decimal point in any locale, so a Portuguese system does not put a comma there.
TResultadoImpressao EnviaPdf(const QString &fila, const QByteArray &pdf, const QString &titulo,
                             const QSizeF &paginaMm) {
    // The page's own size as the job's media, as a custom size in millimetres: a roll printer's driver cuts
    // the document where it ends instead of fitting it to its default paper.
    const QByteArray midia = "Custom." + QByteArray::number(paginaMm.width(), 'f', 2) + 'x' +
                             QByteArray::number(paginaMm.height(), 'f', 2) + "mm";
    return EnviaTrabalho(fila, pdf, titulo, CUPS_FORMAT_PDF, {{"media", midia}});
}

TResultadoImpressao EnviaDispositivo(const QString &caminho, const QByteArray &dados) {
    const QByteArray nome = QFile::encodeName(caminho);
    // Non-blocking open: a FIFO with no reader or a port without carrier fails at once instead of hanging.
    const int fd = ::open(nome.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FalhaPorta(QStringLiteral("EnviaDispositivo"),
                          QStringLiteral("Falha ao abrir \"%1\": ").arg(caminho), errno);
    // Set only once the descriptor is valid; it closes the port on each return below, after the
    // result has been worked out.
    const auto fechar = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    // Looks at what was actually opened, not at the path again. Only character devices and FIFOs
    // pass, so a configured path that leads to an ordinary file or a disk is refused before a byte
    // is written.
    if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
        return TResultadoImpressao::Falha(
            QStringLiteral("\"%1\" não é uma porta de impressora.").arg(caminho));
    return EscreveTudo(fd, dados, caminho);
}

// Works without an event loop by waiting on the socket at each step. tempoMs limits each wait, not
// the whole sending, so a slow printer that keeps taking data may need longer in total.
TResultadoImpressao EnviaSocket(const QString &host, quint16 porta, const QByteArray &dados, int tempoMs) {
    QTcpSocket socket;
    const QString endereco = QStringLiteral("%1:%2").arg(host).arg(porta);
    socket.connectToHost(host, porta);
    if (!socket.waitForConnected(tempoMs))
        return FalhaRegistrada(
            QStringLiteral("EnviaSocket"),
            QStringLiteral("Falha ao conectar com a impressora em %1: %2. Verifique se ela "
                           "está ligada e na rede, e o endereço configurado.")
                .arg(endereco, MotivoSocket(socket.error())),
            socket.errorString());
    // write only places the data in Qt's buffer; the loop below pushes it out until nothing is
    // pending.
    socket.write(dados);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(tempoMs))
            return FalhaRegistrada(QStringLiteral("EnviaSocket"),
                                   QStringLiteral("A impressora em %1 não recebeu o texto: %2. Verifique se "
                                                  "ela está ligada e com papel.")
                                       .arg(endereco, MotivoSocket(socket.error())),
                                   socket.errorString());
    socket.disconnectFromHost();
    // The wait is skipped if the socket closed at once. Its outcome is not examined: the data has
    // left Qt's buffer by then, so success means it was handed to the network, not that paper came
    // out.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(tempoMs);
    return TResultadoImpressao::Sucesso();
}

// Decides where a configured port leads, in order: an explicit path, socket or queue stays as
// written; then the terminal's own setting wins; then LPT and COM numbers become devices; anything
// else is a queue name. Without a setting, "LPT1" gives /dev/usb/lp0, "COM3:" gives /dev/ttyS2 and
// "Caixa 1" gives "cups:Caixa_1".
QString MapeiaPorta(const QString &porta, const QString &ajuste) {
    const QString nome = porta.trimmed();
    if (nome.startsWith(QLatin1Char('/')) ||
        nome.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive) ||
        nome.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive))
        return nome;
    const QString mapeada = ajuste.trimmed();
    if (!mapeada.isEmpty()) return mapeada;
    static const QRegularExpression numerada(QStringLiteral("^(LPT|COM)(\\d+):?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto m = numerada.match(nome); m.hasMatch()) {
        const int n = m.captured(2).toInt();
        // Windows counts ports from 1 and the devices count from 0. "COM0", or a number too large
        // for toInt, which yields 0, is treated as a queue name instead.
        if (n >= 1) {
            const bool paralela = m.captured(1).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
            return (paralela ? QStringLiteral("/dev/usb/lp%1") : QStringLiteral("/dev/ttyS%1")).arg(n - 1);
        }
    }
    return QStringLiteral("cups:") + NomeFila(nome);
}

TResultadoImpressao EnviaPorta(const QString &conexao, const QByteArray &dados, const QString &titulo,
                               const QString &ajuste) {
    // Tests the configured port itself, so a setting in ajuste does not make up for an empty one.
    if (conexao.trimmed().isEmpty())
        return TResultadoImpressao::Nenhuma(QStringLiteral("Porta da impressora não configurada."));
    const QString destino = MapeiaPorta(conexao, ajuste);
    if (destino.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        const QString fila = destino.mid(5);
        // Stopped here because EnviaFila would take an empty name as the default printer and print
        // in the wrong place.
        if (fila.isEmpty())
            return TResultadoImpressao::Falha(QStringLiteral("Porta da impressora não configurada."));
        return EnviaFila(fila, dados, titulo);
    }
    if (destino.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QUrl url(destino);
        if (!url.isValid() || url.host().isEmpty())
            return TResultadoImpressao::Falha(
                QStringLiteral("Endereço de impressora inválido: \"%1\".").arg(destino));
        return EnviaSocket(url.host(), quint16(url.port(9100)), dados);
    }
    // Whatever has neither prefix is opened as a device path, including a value that came from
    // ajuste.
    return EnviaDispositivo(destino, dados);
}

// Reduces printer text to lines and pages that can be drawn, dropping control bytes. There is at
// least one page: empty input gives a single page with no lines.
QList<QStringList> PaginasTexto(const QByteArray &texto) {
    QList<QStringList> paginas(1);
    QByteArray linha;
    bool temLinha = false;
    const auto fechaLinha = [&] {
        // The bytes of a line are decoded together once it ends; a blank line is kept as an empty
        // string so that the spacing survives.
        paginas.last().append(FromAnsi(linha));
        linha.clear();
        temLinha = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const auto byte = static_cast<unsigned char>(texto[i]);
        // CR followed by LF counts as one line end. A lone CR reaches none of the branches and is
        // dropped, so "A\rB" becomes "AB" on one line.
        if (byte == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
            fechaLinha();
            ++i;
        } else if (byte == '\n') {
            fechaLinha();
        } else if (byte == 0x0C) {
            // A form feed ends a line only if it has text, so "A\n\f" does not gain a blank line
            // before the new page.
            if (temLinha) fechaLinha();
            paginas.append(QStringList());
        } else if (byte == 0x1B) {
            // Without this skip the letter of a command would print as text. In ESC 'a' 0x01, the
            // 'a' is passed over here and 0x01 is then dropped as a control byte.
            ++i; // the command byte after ESC
        } else if (byte >= 0x20 && byte != 0x7F) {
            linha.append(char(byte));
            temLinha = true;
        }
    }
    if (temLinha) fechaLinha();
    // A closing form feed opens a page that receives nothing, and removing it avoids a blank sheet
    // at the end. Empty pages in the middle stay: "A\f\fB" gives three pages.
    if (paginas.size() > 1 && paginas.last().isEmpty()) paginas.removeLast();
    return paginas;
}

TResultadoImpressao ImprimeTextoPadrao(const QByteArray &texto, const QString &titulo) {
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (padrao.isNull())
        return TResultadoImpressao::Nenhuma(QStringLiteral("Nenhuma impressora padrão definida."));
    QPrinter impressora(padrao, QPrinter::HighResolution);
    impressora.setDocName(titulo);
    // Puts the origin at the corner of the printable area, which is what Desenha assumes when it
    // draws from x = 0.
    impressora.setFullPage(false);
    return Desenha(impressora, texto);
}

TResultadoImpressao ImprimeTextoPDF(const QByteArray &texto, const QString &arquivo) {
    QPrinter impressora(QPrinter::HighResolution);
    // In this format QPrinter writes to the given file, so no installed printer is needed.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    return Desenha(impressora, texto);
}

} // namespace RawPrinter
