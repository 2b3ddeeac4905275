// The slip texts of the terminal object, built exactly as the slip printer receives them: Windows-1252 bytes,
// CR LF line ends, the ending of the printer model. Each builder depends only on its arguments (the clock's
// date and time are passed in), so a slip can be checked byte for byte apart from the road that prints it.
#pragma once

#include "SysUtils.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TSQLConnection;

namespace Slips {

// Printer models of [GERAL] IMPRESSORA_MODEL.
inline constexpr int cElginVox = 0;
inline constexpr int cDascomDT230 = 1;

// CR LF then form feed (model 0) or ESC 'i'.
QByteArray FinalModelo(int modelo);
// CR LF then form feed (model 0), or five CR LF then ESC 'i'.
QByteArray FinalModeloLongo(int modelo);
// The drawer pulse of the model: ESC 'v' '6' '0' as a raw job (model 0), or ESC 'p' NUL LF 'd' CR LF.
QByteArray Gaveta(int modelo);

// Text that comes from other programs' data, without its control characters (a stray ESC or form feed would
// drive the printer).
QString LimpaTexto(const QString &texto);

QByteArray Suprimento(int modelo, TDateTime agora, const QString &operador, const QString &autorizado,
                      double valor);
QByteArray Sangria(int modelo, TDateTime agora, const QString &operador, double valor, const QString &motivo,
                   const QString &autorizacao);
QByteArray ValeTicket(TDateTime data, double valor, double vale, const QString &cliente, const QString &coo);
QByteArray Promocional(double valor, const QString &coo);
// The on-account slip lines, one item each; the "CLIENTE: " item ends with its own CR LF.
QStringList VendaPrazo(TDateTime data, double valor, const QString &cliente);
// The on-account slip as the raw printer receives it: ESC '@', each line and CR LF, a form feed.
QByteArray VendaPrazoRaw(TDateTime data, double valor, const QString &cliente);
QByteArray Cancelamento(TDateTime agora, const QString &operador, const QString &documento);
QByteArray TransacaoPOS(int modelo, TDateTime agora, const QString &coo, const QString &nsu,
                        const QString &bandeira, double valor);

// Kitchen ticket: the zelimo's delivery date and time, its items (DESCRICAO, ID, QUANTIDADE), the ticket
// number (SENHA) and the item notes (IDZELIMOITEM, OBSERVACAO). The notes dataset is left unfiltered.
QByteArray SenhaCozinha(TDataSet &zelimo, TDataSet &itens, TDataSet &senha, TDataSet &obs);
// Order document from the zelimo, its items, its payments and the company.
QByteArray GerencialZelimo(TDataSet &zelimo, TDataSet &itens, TDataSet &formas, TDataSet &empresa);

// One grouped row of the cash-closing report.
struct TLinhaValor {
    QString Descricao;
    double Valor = 0;
};
struct TLinhaRecarga {
    int Tipo = 0; // 0 cash, 2 card
    double Valor = 0;
};
struct TDadosFechamento {
    QList<TLinhaValor> Formas;    // the session's sales by payment group, as the cash reports read them
    QList<TLinhaValor> Registros; // the drawer's own movements of the session, a refund's among them
    QList<TLinhaRecarga> Recargas;
};
// What the cash-closing report reads from the till database: the session's payments by group (the cash
// line the drawer's cash from the sales, the others at face value) and movements, and the top-ups of this
// till (caixa, [PAFECF] CAIXA) on the day hoje.
TDadosFechamento LeDadosFechamento(TSQLConnection &conexao, int pIDCaixa, const QString &caixa,
                                   TDateTime hoje);
// The cash-closing report; nfce selects the second report's heading and ending.
QByteArray FechamentoCaixa(int modelo, bool nfce, TDateTime agora, const QString &operador,
                           const QString &caixa, double valor, const TDadosFechamento &dados);

struct TLinhaResumo {
    QString Descricao;
    double Valor = 0;
    QString Referente;
};
struct TPagtoCartao {
    QString NsuDoc;
    double Valor = 0;
};
struct TDadosResumo {
    QList<TLinhaResumo> Resumo;  // proc_resumo_caixa of the day and the operator
    QList<TPagtoCartao> Cartoes; // card payments of the operator's sessions opened that day
};
// What the cash summary reads from the till database for the day dataMov and the employee pIDFunc.
TDadosResumo LeDadosResumo(TSQLConnection &conexao, TDateTime dataMov, int pIDFunc);
QByteArray ResumoCaixa(int modelo, TDateTime dataMov, const QString &operador, const QString &caixa,
                       const QList<TLinhaResumo> &resumo, const QList<TPagtoCartao> &cartoes);

// Card receipt from the lines of the saved reply copy.
struct TViasTEF {
    int Vias = 1;
    bool ViaUnica = true; // [TEF] VIAS
    int TipoTef = 0;      // [TEF] TIPOTEF
    int LinhaCorte = 0;   // cut line of the reply
    int Modelo = 0;
    // Whether the reply carries its receipt in field 029 (gImprimeCampo29 of the exchange); unset: whether
    // the lines hold a 029 line.
    std::optional<bool> Campo029;
};
// Whether the reply carries field 029 (receipt lines).
bool TemCampo029(const QStringList &linhas);
// The tear-off gap between two copies.
QByteArray Destaque();
// One step of a card receipt: a receipt line, a tear-off gap, or the gap that starts the second copy (the
// operator is told again that the receipt is printing).
struct TPassoTEF {
    enum TTipo { Linha, Destaque, SegundaVia };
    TTipo Tipo = Linha;
    QString Texto; // the line, for Linha
    bool operator==(const TPassoTEF &) const = default;
};
// The steps of the receipt, without the heading and the ending; the same for the slip printer and the
// fiscal printer.
QList<TPassoTEF> PassosTEF(const QStringList &linhas, const TViasTEF &vias);
// The receipt for the text device: "Documento Vinculado", the steps, the ending of the model.
QByteArray TransacaoTEF(const QStringList &linhas, const TViasTEF &vias);

} // namespace Slips
