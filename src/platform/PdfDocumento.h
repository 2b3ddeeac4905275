// The report pages as a PDF written directly, in the standard faces every PDF reader and print filter
// carries (Helvetica, Courier; nothing embedded). A PDF painted through Qt embeds a subset of each face
// anew in every file, which costs the closing more than its whole booking; the order document, printed at
// every sale, needs none of it.
#pragma once

#include "Relatorio.h"

#include <optional>
#include <QByteArray>

// The document as PDF bytes, its pages `copias` times, each page of the document's size. Empty when the
// document needs what the standard faces cannot give: a family other than the reports' two (DejaVu Sans,
// DejaVu Sans Mono) or a character outside Windows-1252. The caller then paints it through Qt.
std::optional<QByteArray> PdfDoDocumento(const TDocumentoRenderizado &documento, int copias = 1);
