/*
 * Resolves the configured name to an installed printer, sends the document as PDF when
 * PdfDoDocumento yields one, and otherwise paints it through QPrinter. Failures of either road
 * reach the caller as Exception.
 */
#include "ImpressaoDocumento.h"

#include "PdfDocumento.h"
#include "RawPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

void ImprimeDocumento(const TDocumentoRenderizado &documento, const QString &impressora, int copias) {
    const QString nome = NomeImpressoraRelatorio(impressora);
    const QPrinterInfo info =
        nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    if (info.isNull()) {
        if (nome.isEmpty()) throw ESemImpressora();
        throw Exception(QStringLiteral("Impressora não encontrada: ") + nome);
    }
    const QString falha = QStringLiteral("Falha ao imprimir na impressora ") + info.printerName();
    // Tested after the lookup, so an empty document still reports a missing printer; the first()
    // below also relies on it.
    if (documento.Paginas.isEmpty()) return;
    if (const std::optional<QByteArray> pdf = PdfDoDocumento(documento, copias)) {
        const TPaginaRenderizada &pagina = documento.Paginas.first();
        const TResultadoImpressao r = RawPrinter::EnviaPdf(
            info.printerName(), *pdf, QStringLiteral("Documento"), QSizeF(pagina.LarguraMm, pagina.AlturaMm));
        // Why, for the support technician: a stopped queue would keep the job and print it some other day.
        if (!r) throw Exception(falha + QStringLiteral(": ") + r.Erro);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    // PintaDocumento receives copias, so the driver's count stays at 1; asking for 3 in both
    // places could print 9.
    printer.setCopyCount(1);
    try {
        PintaDocumento(printer, documento, copias);
    } catch (const Exception &) {
        throw Exception(falha);
    }
}
