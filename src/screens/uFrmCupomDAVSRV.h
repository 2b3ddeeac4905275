// The pre-sale documents closed on the integration server and not yet printed: the operator picks one, which
// is copied into a new local zelimo (items and payments) for the closing road.
#pragma once

#include "uFrmPadrao.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TClientDataSet;
class TDataSetProvider;
class TDBGridModel;
class TSQLQuery;

class TFrmCupomDAVSRV : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmCupomDAVSRV(QWidget *parent = nullptr);
    ~TFrmCupomDAVSRV() override;

    int sIDZelimo = 0; // out: the local zelimo made of the document, 0 for none

    // The search kinds of CbxTipoPesq, in its order.
    enum TTipoPesquisa { tpSemFiltro = 0, tpData = 1, tpNumero = 2 };

    QComboBox *CbxTipoPesq = nullptr;
    QLineEdit *EdtLocalizar = nullptr;
    QPushButton *BtnLocalizar = nullptr, *BtnImprimir = nullptr, *BtnFechar = nullptr;
    QTableView *GrdDAV = nullptr;
    TSQLQuery *QryDAV = nullptr;
    TDataSetProvider *DspDAV = nullptr;
    TClientDataSet *CdsDAV = nullptr;

    void CbxTipoPesqChange();
    void BtnLocalizarClick();
    void BtnImprimirClick();

    // Copies server document pNumDAV into a new zelimo of this till; the zelimo's id, 0 when the document is
    // not found. The document is marked printed first (refused when another till did it meanwhile); the
    // zelimo, its items and payments are written in one till transaction, and on any failure nothing of it
    // stays, the document is unmarked again and the error reaches the caller.
    static int CopiaDAVServidor(int pNumDAV);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    // Reaches the integration server again; a failure is told once, and the list then stays empty.
    bool Conecta();
    void Abre(const QString &filtro, const QVariant &valor);
    TDBGridModel *FModelo = nullptr;
};
