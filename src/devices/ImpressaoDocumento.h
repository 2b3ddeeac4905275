// Report pages on a named printer: the standard-face PDF as one CUPS job where the document allows it, else
// painted through Qt's print engine.
#pragma once

#include "Relatorio.h"

// Prints on the printer of that configured name, with no dialog; the document's pages are sent `copias`
// times in one job. Raises ESemImpressora when no name is configured and the machine has no default
// printer, Exception "Impressora não encontrada: <nome>" when the system knows no printer of that name, and
// "Falha ao imprimir na impressora <nome>" when the job cannot start (with the print server's reason after
// ": " where it gives one: a stopped queue or one that rejects jobs is refused, not left holding the job).
void ImprimeDocumento(const TDocumentoRenderizado &documento, const QString &impressora, int copias = 1);
