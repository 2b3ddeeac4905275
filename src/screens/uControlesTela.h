// The controls the screens' dialogs build alike: buttons that Enter never presses, read-only grids that pick
// one whole row, framed rows of radio buttons and date fields with their calendar.
#pragma once

#include <QString>
#include <span>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableView;
class QWidget;

// A button of the given object name and caption; Enter never presses it (Enter belongs to the dialog's edits
// and grids).
QPushButton *BotaoTela(const QString &nome, const QString &legenda, QWidget *pai);
// A read-only grid of the given object name that selects one whole row, its last column stretched.
QTableView *GradeSelecao(const QString &nome, QWidget *pai);
// A frame with a row of radio buttons, one per caption (UTF-8), the i-th with id i in the group.
QGroupBox *GrupoRadios(const QString &titulo, std::span<const char *const> itens, QButtonGroup *grupo,
                       QWidget *pai);
// A date field of the given object name shown as dd/MM/yyyy, with the calendar.
QDateEdit *CampoData(const QString &nome, QWidget *pai);
