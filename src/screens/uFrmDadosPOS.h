// "Informar Dados Cartão POS": a card payment taken on a stand-alone card machine, typed by the operator:
// debit or credit, the brand, and the machine's transaction number.
#pragma once

#include "uFrmPadrao.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmDadosPOS : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmDadosPOS(QWidget *parent = nullptr);
    ~TFrmDadosPOS() override;

    bool sOK = false;    // confirmed with a brand
    int sTipoCartao = 1; // 0 credit, 1 debit

    QAction *ActDebito = nullptr, *ActCredito = nullptr;
    QPushButton *BtnDebito = nullptr, *BtnCredito = nullptr, *BtnOK = nullptr;
    QLabel *LbTipo = nullptr;         // the choice, on a black strip
    QComboBox *CbxBandeira = nullptr; // BANDEIRAS_TEF of the type: text DESCRICAO, data CODIGO
    QLineEdit *EdtNSU = nullptr;

    // The brand shown and the transaction number typed.
    QString Bandeira() const;
    int CodigoBandeira() const;
    QString NSU() const;

    void FormShow();
    void ActDebitoExecute();
    void ActCreditoExecute();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;

private:
    void CarregaBandeiras(const QString &tipo);
};
