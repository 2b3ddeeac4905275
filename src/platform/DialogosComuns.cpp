/*
 * Adapts Qt's file and print dialogs from outside, without subclassing them. For files, a proxy
 * between the file system model and the view rewrites the displayed size, type and date, and
 * EscolheArquivo runs the dialog with it. For printing, a helper object watches the dialog and
 * passes its labels through DescricaoImpressora on each show and printer change. Proxy and helper
 * are children of their dialog and are destroyed with it.
 */
#include "DialogosComuns.h"

#include "Dialogs.h"
#include "SysUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>

namespace {

// The columns of the file list the dialog fills from the file system, read the Brazilian way.
class TListaArquivosBR : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only displayed text is replaced; icons, alignment and other roles pass through, as does
    // everything when the source is not a file system model.
    QVariant data(const QModelIndex &indice, int papel) const override {
        const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (papel != Qt::DisplayRole || !arquivos) return QIdentityProxyModel::data(indice, papel);
        // The file system model understands only its own indexes, not the proxy's.
        const QModelIndex origem = mapToSource(indice);
        switch (indice.column()) {
        case 1:
            if (arquivos->isDir(origem)) return QString();
            // Units step by 1024 with one decimal, so 1536 bytes reads as 1,5 of the next unit.
            return QLocale(QLocale::Portuguese, QLocale::Brazil)
                .formattedDataSize(arquivos->size(origem), 1, QLocale::DataSizeTraditionalFormat);
        case 2: {
            if (arquivos->isDir(origem)) return QStringLiteral("Pasta de arquivos");
            // Only the part after the last dot counts: dados.tar.gz gives "Arquivo GZ".
            const QString sufixo = arquivos->fileInfo(origem).suffix();
            return sufixo.isEmpty() ? QStringLiteral("Arquivo")
                                    : QStringLiteral("Arquivo ") + sufixo.toUpper();
        }
        case 3:
            return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                  QDateTimeToDateTime(arquivos->lastModified(origem)));
        default:
            return QIdentityProxyModel::data(indice, papel);
        }
    }
};

// Puts the print system's descriptions of the dialog's printer in Portuguese when it shows.
class TTraducaoImpressao : public QObject {
public:
    TTraducaoImpressao(QPrintDialog &dialogo) : QObject(&dialogo), FDialogo(dialogo) {
        dialogo.installEventFilter(this);
        // The dialog fills the description when a printer is picked; this runs after it.
        if (auto *impressoras = dialogo.findChild<QComboBox *>(QStringLiteral("printers")))
            connect(impressoras, &QComboBox::currentIndexChanged, this, [this] { Traduz(); });
    }

    bool eventFilter(QObject *alvo, QEvent *evento) override {
        if (alvo == &FDialogo && evento->type() == QEvent::Show) Traduz();
        // False lets the dialog still handle its own show event.
        return false;
    }

private:
    // Safe to repeat: a text already in Portuguese matches no table entry and comes back
    // unchanged.
    void Traduz() {
        for (const char *nome : {"type", "location"})
            if (auto *rotulo = FDialogo.findChild<QLabel *>(QLatin1String(nome)))
                rotulo->setText(DescricaoImpressora(rotulo->text()));
    }
    QPrintDialog &FDialogo;
};

} // namespace

void PreparaListaArquivos(QFileDialog &dialogo) {
    dialogo.setProxyModel(new TListaArquivosBR(&dialogo));
}

QString EscolheArquivo(QWidget *pai, const QString &titulo, const QString &pasta, const QString &filtro) {
    QFileDialog dialogo(pai, titulo, pasta, filtro);
    // Must precede PreparaListaArquivos, because a proxy model has an effect only on Qt's own
    // widget dialog.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    PreparaListaArquivos(dialogo);
    if (ShowModal(dialogo) != mrOk) return QString();
    const QStringList escolhidos = dialogo.selectedFiles();
    return escolhidos.isEmpty() ? QString() : escolhidos.first();
}

void TraduzDialogoImpressao(QPrintDialog &dialogo) {
    // Not a leak: the constructor makes the dialog its parent.
    new TTraducaoImpressao(dialogo);
}

QString DescricaoImpressora(const QString &descricao) {
    static const struct {
        const char *Ingles;
        const char16_t *Portugues;
    } kDescricoes[] = {
        {"Local Raw Printer", u"Impressora local (impressão direta)"},
        {"Local Printer", u"Impressora local"},
        {"Remote Printer", u"Impressora remota"},
    };
    // The whole text must match, case included, so the order of the entries does not matter.
    for (const auto &d : kDescricoes)
        if (descricao == QLatin1String(d.Ingles)) return QString::fromUtf16(d.Portugues);
    return descricao;
}
