#include "VendaBancada.h"

#include "DBClient.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDocumentosZelimo.h"
#include "uFrmEmiZelimo.h"
#include "uFrmFecharCupom.h"
#include "uFuncoesPAFECF.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"

#include <cmath>
#include <QLineEdit>
#include <QTimer>

namespace VendaBancada {

QString EAN(int idProduto) {
    return QStringLiteral("789") + QStringLiteral("%1").arg(idProduto, 10, 10, QLatin1Char('0'));
}

void AbreSessao(TSQLConnection &c, const QString &caixa) {
    c.Executa(
        QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, "
                       "fechado, idempresa, caixa, idoperador) values (gen_id(caixa_id, 1), ?, ?, 0, 1, "
                       "'N', 1, ?, 1)"),
        {DateTimeToQDate(DataAtual()), DateTimeToQDateTime(std::trunc(DataAtual()) + 8.0 / 24), caixa});
}

void Abre(TDmVarnel *dm, const std::vector<int> &produtos) {
    dm->CdsZelimos->Close();
    dm->CdsZelimoItens->Close();
    QString mensagem;
    if (!dm->IncluirCupomExecute(mensagem, false, false))
        throw Exception(QStringLiteral("the zelimo was not opened: ") + mensagem);
    for (const int id : produtos) {
        if (!dm->Dados_Produto(EAN(id))) throw Exception(QStringLiteral("product not found"));
        TClientDataSet *p = dm->CdsProdutos;
        dm->Dados_NCM(p->FieldByName(QStringLiteral("CODIGO_NCM"))->AsString(),
                      p->FieldByName(QStringLiteral("EXCECAO_NCM"))->AsInteger());
        if (!dm->InsereItemCupom(1, 0, 0, p->FieldByName(QStringLiteral("PRECO_VENDA"))->AsFloat()))
            throw Exception(QStringLiteral("the item was not entered"));
    }
}

void Fecha(TDmVarnel *dm, const QString &pdf) {
    {
        TFrmFecharCupom tela;
        tela.Timer1->stop();
        tela.FormShow();
        tela.DbRecebido->setText(FormatFloat(
            QStringLiteral("0.00"), dm->CdsZelimos->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()));
        tela.ActDinheiroExecute();
        if (!tela.sOK) throw Exception(QStringLiteral("the zelimo was not paid"));
    }
    TFrmEmiZelimo::BaixaVenda(*dm);
    const int id = dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();
    dm->Dados_ZelimoItens(id);
    dm->Dados_ZelimoFP(id);
    dm->Dados_Empresa(1);
    ExportaPDF(
        ModeloDocumentoZelimo(dm->CdsZelimos, dm->CdsZelimoItens, dm->CdsZelimoFP, dm->CdsEmpresa).Prepara(),
        pdf);
    TClientDataSet *z = dm->CdsZelimos;
    const QByteArray gaveta = Slips::Gaveta(dm->PAFECF->gModelImpTer);
    const QByteArray promocional =
        Slips::Promocional(z->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(),
                           z->FieldByName(QStringLiteral("NUMERO_DOC"))->AsString());
    if (gaveta.isEmpty() && promocional.isEmpty()) throw Exception(QStringLiteral("no slip built"));
}

} // namespace VendaBancada
