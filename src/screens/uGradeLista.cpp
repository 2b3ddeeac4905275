/*
 * Builds read-only list grids whose current row carries the dataset's record with it. The link
 * runs from grid to dataset only, so LinhaAtualLista lines the two up again before the caller
 * reads the record.
 */
#include "uGradeLista.h"

#include "DB.h"
#include "DBGrids.h"
#include "EventGuard.h"

#include <QTableView>

QTableView *NovaGradeLista(QWidget *pai, TDBGridModel *modelo, TDataSet *dataset,
                           const std::function<void()> &escolha) {
    auto *grade = new QTableView(pai);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setModel(modelo);
    // Connected after setModel, which creates the selection model.
    GuardedConnect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, grade,
                   [dataset](const QModelIndex &atual, const QModelIndex &) {
                       // Grid row 0 is record 1; rows past the last record are ignored, as is a
                       // move to the record already current.
                       if (atual.isValid() && dataset->Active() && atual.row() < dataset->RecordCount() &&
                           dataset->RecNo() != atual.row() + 1)
                           dataset->SetRecNo(atual.row() + 1);
                   });
    if (escolha)
        GuardedConnect(grade, &QTableView::doubleClicked, grade,
                       [escolha](const QModelIndex &) { escolha(); });
    return grade;
}

void MostraGradeLista(QTableView *grade, TDBGridModel *modelo) {
    if (modelo->rowCount() > 0) grade->setCurrentIndex(modelo->index(0, 0));
    grade->setFocus();
}

// False means there is no record to read. Without a valid current row it still returns true, and
// the dataset stays where it is.
bool LinhaAtualLista(QTableView *grade, TDataSet *dataset) {
    if (!dataset->Active() || dataset->IsEmpty()) return false;
    const QModelIndex atual = grade->currentIndex();
    if (atual.isValid() && atual.row() < dataset->RecordCount() && dataset->RecNo() != atual.row() + 1)
        dataset->SetRecNo(atual.row() + 1);
    return true;
}
