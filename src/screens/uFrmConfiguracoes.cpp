#include "uFrmConfiguracoes.h"

#include "DBCtrls.h"
#include "IniFiles.h"

#include <QShowEvent>

TFrmConfiguracoes::TFrmConfiguracoes(QWidget *parent) : TFrmCadPadrao(parent) {
    setWindowTitle(QStringLiteral("Cadastro de Empresa e Configurações"));
    setObjectName(QStringLiteral("FrmConfiguracoes"));
}

TFrmConfiguracoes::~TFrmConfiguracoes() = default;

QWidget *TFrmConfiguracoes::Controle(const QString &tabelaCampo) const {
    return FControles.value(tabelaCampo.toUpper());
}

void TFrmConfiguracoes::showEvent(QShowEvent *event) {
    TFrmCadPadrao::showEvent(event);
}

void TFrmConfiguracoes::ActIncluirExecute() {
    TFrmCadPadrao::ActIncluirExecute();
}

void TFrmConfiguracoes::ActConfirmarExecute() {
    TFrmCadPadrao::ActConfirmarExecute();
}

void TFrmConfiguracoes::ActCancelarExecute() {
    TFrmCadPadrao::ActCancelarExecute();
}
