/*
 * Shows the rows of CdsEndereco in a selection grid and leaves the dataset itself on the chosen
 * row, so the caller reads the address from there once sOK is true. Enter goes through Seleciona,
 * while a printable character closes the screen with sOK false.
 */
#include "uFrmSelEndereco.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "uControlesTela.h"
#include "uDmVarnel.h"

#include <QTableView>
#include <QVBoxLayout>

TFrmSelEndereco::TFrmSelEndereco(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmSelEndereco"));
    setWindowTitle(QStringLiteral("Endereços"));
    GrdEnderecos = GradeSelecao(QStringLiteral("GrdEnderecos"), this);
    if (DmVarnel) {
        FModelo = new TDBGridModel(DmVarnel->CdsEndereco, this);
        FModelo->SetColumns({{QStringLiteral("ENDERECO"), QStringLiteral("Endereço")},
                             {QStringLiteral("CIDADE"), QStringLiteral("Cidade")},
                             {QStringLiteral("UF"), QStringLiteral("UF")}});
        GrdEnderecos->setModel(FModelo);
        if (FModelo->rowCount() > 0) GrdEnderecos->setCurrentIndex(FModelo->index(0, 0));
    }
    (new QVBoxLayout(this))->addWidget(GrdEnderecos);
    resize(520, 300);
}

TFrmSelEndereco::~TFrmSelEndereco() = default;

void TFrmSelEndereco::Seleciona() {
    TClientDataSet *cds = DmVarnel->CdsEndereco;
    const QModelIndex atual = GrdEnderecos->currentIndex();
    if (cds->Active() && !cds->IsEmpty() && atual.isValid()) {
        // Model rows count from 0 and record numbers from 1: grid row 2 is record 3.
        cds->SetRecNo(atual.row() + 1);
        sOK = true;
    }
    // Closes even when no row could be taken; sOK is then left as it was.
    close();
}

void TFrmSelEndereco::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        Guard([this] { Seleciona(); });
    }
}

void TFrmSelEndereco::FormKeyPress(QChar &key) {
    // Control characters are not printable, so they pass on unchanged and do not close the list.
    if (key.isNull() || !key.isPrint()) return;
    key = QChar();
    sOK = false;
    close();
}
