// The read-only grid of the pick lists: whole rows selected one at a time, the dataset following the
// grid's current row, a double click running the list's choice.
#pragma once

#include <functional>

class QTableView;
class QWidget;
class TDataSet;
class TDBGridModel;

QTableView *NovaGradeLista(QWidget *pai, TDBGridModel *modelo, TDataSet *dataset,
                           const std::function<void()> &escolha = {});
// After a reload: the model told, the first row current, the grid focused.
void MostraGradeLista(QTableView *grade, TDBGridModel *modelo);
// The dataset on the grid's current row; False when the list is empty.
bool LinhaAtualLista(QTableView *grade, TDataSet *dataset);
