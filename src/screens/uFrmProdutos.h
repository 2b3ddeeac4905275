// Product search of the order-entry screen: four search kinds, product-type and active filters, a sortable
// grid over the data module's ad-hoc query; the caller reads the chosen product id.
#pragma once

#include "uFrmPadrao.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDBGridModel;

class TFrmProdutos : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmProdutos(QWidget *parent = nullptr);
    ~TFrmProdutos() override;

    // The chosen product id; 0 when none.
    int sIDProd = 0;

    // The filters of one search, as the controls hold them.
    struct TFiltroConsulta {
        int TipoConsulta = 1; // 0 code, 1 description, 2 reference, 3 group
        int TipoProduto = 2;  // 0 normal, 1 composite, 2 both
        bool ApenasAtivos = true;
        bool ApenasAtivosVenda = false;
        QString Texto;   // the typed text (code, description or reference)
        int IDGrupo = 0; // the chosen group
    };
    // Fills QryConsulta with the search statement and its parameters. A code that is not an integer raises
    // EConvertError.
    static void MontaConsulta(const TFiltroConsulta &filtro);

    // Runs the search of the controls (F2); False when the code typed is not an integer (then the message
    // was shown).
    bool Localizar();
    // Takes the current row's id and closes; nothing when the result is empty.
    void Selecionar();

    QButtonGroup *RgTipoConsulta = nullptr;
    QButtonGroup *RgTipoProduto = nullptr;
    QCheckBox *ChkAtivos = nullptr;
    QCheckBox *ChkAtivosVenda = nullptr;
    QGroupBox *GbLocalizar = nullptr;
    QLineEdit *EdtLocalizar = nullptr;
    QToolButton *BtnTeclado = nullptr;
    QGroupBox *GbGrupo = nullptr;
    QComboBox *CbxGrupo = nullptr;
    QPushButton *BtnLocalizar = nullptr;
    QPushButton *BtnSelecionar = nullptr;
    QPushButton *BtnEncerrar = nullptr;
    QTableView *GrdProdutos = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void showEvent(QShowEvent *event) override;

private:
    void AplicaTipoConsulta();
    void CarregaGrupos();
    TFiltroConsulta FiltroTela() const;

    TDBGridModel *FModelo = nullptr;
};
