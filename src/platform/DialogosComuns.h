// Qt's own file and print dialogs as the terminal shows them: in Brazilian Portuguese (Qt's catalogue, loaded
// at start) with the Brazilian forms of dates and sizes where Qt takes them from the machine's locale, and
// shown through the dialog seam as every form is (so in the support log, and scripted in tests).
#pragma once

#include <QString>

class QFileDialog;
class QPrintDialog;
class QWidget;

// The open-file dialog: the chosen file, "" when cancelled. Qt's own dialog (not the desktop's, which would
// speak the desktop's language), its file list as PrepararListaArquivos leaves it.
QString EscolheArquivo(QWidget *pai, const QString &titulo, const QString &pasta, const QString &filtro);

// The file list of the dialog in Portuguese: "Pasta de arquivos", "Arquivo CSV", dates dd/mm/yyyy hh:nn,
// sizes with the decimal comma (Qt's catalogue lacks the type texts; the dates and sizes would follow the
// machine's locale).
void PreparaListaArquivos(QFileDialog &dialogo);

// The print dialog with the print system's own English description of a printer ("Local Raw Printer" for a
// raw queue) said in Portuguese, for every printer the operator picks.
void TraduzDialogoImpressao(QPrintDialog &dialogo);

// The Portuguese for a printer description of the print system; other texts as they are.
QString DescricaoImpressora(const QString &descricao);
