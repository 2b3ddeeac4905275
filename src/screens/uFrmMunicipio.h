// The city-code search ("Localizar Código do Município") of the customer registration and the company
// settings: the cities of a state whose name holds the typed text, from COD_MUN_IBGE; the caller reads the
// seven-digit IBGE code (state code and city code).
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QTableView;
class TDBGridModel;
class TSQLQuery;

class TFrmMunicipio : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmMunicipio(QWidget *parent = nullptr);
    ~TFrmMunicipio() override;

    // The chosen code (COD_UF + COD_MUNICIPIO); empty when none.
    QString sCodCidade;

    QComboBox *ComboUF = nullptr; // the states of CdsUF
    QLineEdit *EdtCidade = nullptr;
    QTableView *GrdCidades = nullptr;
    std::unique_ptr<TSQLQuery> CdsCidades; // COD_UF, COD_MUNICIPIO, UF, MUNICIPIO, UF_SIGLA

    // Leaving the city: the cities of the chosen state whose name holds the text (both bound as values).
    void EdtCidadeExit();
    // Enter or a double click in the grid: the current row's code, and the dialog closes.
    void Seleciona();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridModel *FModelo = nullptr;
};
