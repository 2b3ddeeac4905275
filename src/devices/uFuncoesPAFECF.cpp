// The terminal object: creation, the operator message and the small text helpers.
#include "uFuncoesPAFECF.h"

TFuncoesPAF::TFuncoesPAF() = default;

TFuncoesPAF::~TFuncoesPAF() = default;

void TFuncoesPAF::AtualizaINI(bool) {}

bool TFuncoesPAF::VerificaCaracterString(const QString &Texto, const QString &Caracter) {
    return !Caracter.isEmpty() && Texto.contains(Caracter.at(0));
}

QString TFuncoesPAF::RemoveAspas(const QString &pTexto) {
    QString s = pTexto;
    return s.remove(QLatin1Char('"'));
}
