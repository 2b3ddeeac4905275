// The printing roads of the slips on Linux: raw jobs on a CUPS queue, a printer device, a printer on a
// socket, and the text device of the default printer (Qt PrintSupport). Every road answers whether the
// printer took the bytes, and why not.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct TResultadoImpressao {
    bool Ok = false;
    QString Erro; // the reason, in the terminal's words, when not Ok
    // Not Ok because there is no printer at all: none set and no default one on the machine (or, for a port,
    // no port set). The terminal then tells the operator once, not at every slip.
    bool SemImpressora = false;
    explicit operator bool() const { return Ok; }
    static TResultadoImpressao Sucesso() { return {true, {}}; }
    static TResultadoImpressao Falha(const QString &erro) { return {false, erro}; }
    static TResultadoImpressao Nenhuma(const QString &erro) { return {false, erro, true}; }
};

namespace RawPrinter {

// The longest any road waits on a printer or the print server, in milliseconds (a port that stopped taking
// bytes, a CUPS server that does not answer): then it gives up with its message. The terminal object sets it
// from its settings file; 30 s until then.
void DefineTempoMaximo(int milissegundos);
int TempoMaximo();

// The CUPS queue of a Windows printer name: a "\\host\name" printer becomes its last part, and every blank,
// "/", "#", "\" or control character becomes "_".
QString NomeFila(const QString &impressora);
// The CUPS default destination; empty when there is none.
QString FilaPadrao();

// One raw job with the document name. An empty queue is the default destination. Refused before the job when
// the queue is unknown, stopped or rejecting jobs; counted as printed once the queue accepted the document.
TResultadoImpressao EnviaFila(const QString &fila, const QByteArray &dados, const QString &titulo);
// A PDF job on the queue, under the same checks, its media the document's page size.
TResultadoImpressao EnviaPdf(const QString &fila, const QByteArray &pdf, const QString &titulo,
                             const QSizeF &paginaMm);

// Writes every byte to an existing character device or FIFO (never creates or truncates a file).
TResultadoImpressao EnviaDispositivo(const QString &caminho, const QByteArray &dados);
// Writes every byte to a printer listening on host:port, then closes.
TResultadoImpressao EnviaSocket(const QString &host, quint16 porta, const QByteArray &dados,
                                int tempoMs = 5000);

// The connection setting of a system port name ("LPT1", "COM3", "\\host\share"): ajuste, the terminal's own
// setting for that name when it has one, or by default /dev/usb/lp(n-1) for LPTn, /dev/ttyS(n-1) for COMn and
// "cups:<share>" for a share. Values already in the form "/dev/…", "socket://host:port" or "cups:<queue>"
// are kept as they are.
QString MapeiaPorta(const QString &porta, const QString &ajuste = {});
// Sends the bytes to the port or printer named by a connection setting (mapped first, with its ajuste).
TResultadoImpressao EnviaPorta(const QString &conexao, const QByteArray &dados, const QString &titulo,
                               const QString &ajuste = {});

// The text device: CR LF starts a line, form feed a page; ESC and the byte after it, and the other control
// bytes, are left out. Pages of lines, as printed.
QList<QStringList> PaginasTexto(const QByteArray &texto);
// Prints the text on the default printer in a fixed-pitch font, as one job.
TResultadoImpressao ImprimeTextoPadrao(const QByteArray &texto, const QString &titulo);
// The same layout into a PDF file (previews and checks).
TResultadoImpressao ImprimeTextoPDF(const QByteArray &texto, const QString &arquivo);

} // namespace RawPrinter
