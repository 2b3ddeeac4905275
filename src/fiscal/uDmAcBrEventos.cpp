// The component data module's handlers that no event is bound to; they are kept as the module carries them.
#include "uDmAcBr.h"

#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void TDmAcBr::PinPadFimComando() {
    ShowMessage(QStringLiteral("Operação cancelada pelo cliente!"));
}

void TDmAcBr::ACBrEAD1GetChavePrivada(QString &Chave) const {
    // The key is the installation's own setting, kept sealed in ArqVerifica.ini.
    Chave = DmVarnel && DmVarnel->PAFECF ? DmVarnel->PAFECF->gChavePriv : QString();
}

namespace {

void InformaPagador(QJsonObject &elemento) {
    if (!elemento.value(QStringLiteral("pagador")).isObject()) return;
    const QJsonObject pagador = elemento.value(QStringLiteral("pagador")).toObject();
    const auto texto = [](const QJsonObject &o, const char *nome) {
        return o.value(QLatin1String(nome)).toVariant().toString();
    };
    elemento.insert(QStringLiteral("infoPagador"), texto(elemento, "infoPagador") + QLatin1Char(' ') +
                                                       texto(pagador, "cpf") + texto(pagador, "cnpj") +
                                                       QStringLiteral(" - ") + texto(pagador, "nome"));
}

} // namespace

void TDmAcBr::RetornaInfoPagador(const QString &URL, const QString &Metodo, int ResultCode,
                                 QString &RespostaHttp) {
    if (Metodo.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 || ResultCode != 200 ||
        !URL.contains(QLatin1String("/pix")))
        return;
    const QJsonDocument documento = QJsonDocument::fromJson(RespostaHttp.toUtf8());
    if (!documento.isObject()) return; // an answer that is no object is handed on as it came
    QJsonObject resposta = documento.object();
    if (resposta.value(QStringLiteral("pix")).isArray()) {
        QJsonArray pix = resposta.value(QStringLiteral("pix")).toArray();
        for (qsizetype i = 0; i < pix.size(); ++i) {
            if (!pix.at(i).isObject()) continue;
            QJsonObject elemento = pix.at(i).toObject();
            InformaPagador(elemento);
            pix.replace(i, elemento);
        }
        resposta.insert(QStringLiteral("pix"), pix);
    } else {
        InformaPagador(resposta);
    }
    RespostaHttp = QString::fromUtf8(QJsonDocument(resposta).toJson(QJsonDocument::Compact));
}
