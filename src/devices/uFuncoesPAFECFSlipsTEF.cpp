// The card receipt from the saved reply copy: on the default printer's text device, or on the fiscal
// printer as a linked document or a management report; and the fiscal printer's non-fiscal documents.
#include "uFuncoesPAFECF.h"

#include "FiscalPrinter.h"
#include "Forms.h"
#include "Paths.h"
#include "RawPrinter.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>

namespace {

const QString cImprimindo = QStringLiteral("Imprimindo Cupom TEF");

FiscalPrinter &ECF(FiscalPrinter *ecf) {
    // The callers in this file that print have a try around this call, so a missing printer ends
    // as a false result there. AbreCupomNaoFiscalECF has none and lets the exception through.
    if (!ecf) throw EACBrECFErro();
    return *ecf;
}

// Replaces IMPRIME.000 (the file the exchange's clean-up deletes) with the reply copy and reads its lines.
// False with the reason when it cannot.
bool LeComprovante(const QString &copia, const QString &imprime, QStringList &linhas, QString &erro) {
    // QFile::copy refuses to overwrite an existing file, so a leftover from an earlier receipt has
    // to go first. Working on a copy leaves the saved reply itself untouched.
    if (FileExists(imprime)) DeleteFile(imprime);
    if (!QFile::copy(FindFile(copia), imprime)) {
        erro = QStringLiteral("Falha ao copiar o comprovante TEF.");
        return false;
    }
    QFile arquivo(imprime);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Falha ao ler o comprovante TEF.");
        return false;
    }
    linhas.clear();
    for (QByteArray linha : arquivo.readAll().split('\n')) {
        // Accepts both CR LF and bare LF endings. Empty lines are dropped, including the piece
        // after the final line end: "A", an empty line and "B" give two entries.
        if (linha.endsWith('\r')) linha.chop(1);
        if (!linha.isEmpty()) linhas.append(FromAnsi(linha));
    }
    return true;
}

// Only the number of copies comes from the call; the rest is the object's current state. Both
// printing methods use this function, so they derive the same steps from the same reply.
Slips::TViasTEF Vias(const TFuncoesPAF &paf, int pVias) {
    Slips::TViasTEF vias;
    vias.Vias = pVias;
    vias.ViaUnica = paf.sTEFViaUnica;
    vias.TipoTef = paf.sTipoTef;
    vias.LinhaCorte = paf.gLinhaCorte;
    vias.Modelo = paf.gModelImpTer;
    vias.Campo029 = paf.gImprimeCampo29;
    return vias;
}

} // namespace

bool TFuncoesPAF::ImprimeTransacaoTEFNFCe(int, int pVias, int pControle, const QString &, const QString &,
                                          double) {
    try {
        // A negative pause is raised to 0 first: converted to unsigned, -1 would become a wait of
        // more than four billion milliseconds.
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        const QString copia = CopiaRespostaTEF(pControle);
        if (!FileExists(copia)) {
            AnotaImpressao(QStringLiteral("Comprovante TEF não encontrado."));
            return false;
        }
        QStringList linhas;
        QString erro;
        if (!LeComprovante(copia, ArquivoImprimeTEF(), linhas, erro)) {
            AnotaImpressao(erro);
            return false;
        }
        ExibeMensagem(0, cImprimindo);
        const Slips::TViasTEF vias = Vias(*this, pVias);
        const QList<Slips::TPassoTEF> passos = Slips::PassosTEF(linhas, vias);
        // The slip goes to the printer as one block, so the steps are walked here only to show the
        // message once more for each second copy, before the printing starts.
        for (const Slips::TPassoTEF &passo : passos)
            if (passo.Tipo == Slips::TPassoTEF::SegundaVia) ExibeMensagem(0, cImprimindo);
        const TResultadoImpressao r =
            RawPrinter::ImprimeTextoPadrao(Slips::TransacaoTEF(linhas, vias), QStringLiteral("Cupom TEF"));
        // Called after a success as well, so the noted result always belongs to this attempt.
        AnotaImpressao(r.Erro, r.SemImpressora);
        return r.Ok;
    } catch (const std::exception &e) {
        AnotaImpressao(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFuncoesPAF::ImprimeTransacaoTEF(int pTipoRel, int pVias, int pControle, const QString &pFormaPag,
                                      const QString &pCOO, double pValor) {
    try {
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        // A report already open on the printer stops the method before it opens or records
        // anything.
        if (ECF(ACBrECF1).Estado() == TACBrECFEstado::estRelatorio) return false;
        // The returned value can be ignored, since a refused opening arrives as an exception and
        // ends in the catch below.
        AbreCupomNaoFiscalECF(pTipoRel, pFormaPag, pCOO, pValor);
        GravaDadosDocECF(pTipoRel == 0 ? QStringLiteral("CC") : QStringLiteral("RG"));
        const QString copia = CopiaRespostaTEF(pControle);
        QStringList linhas;
        QString erro;
        if (!FileExists(copia) || !LeComprovante(copia, ArquivoImprimeTEF(), linhas, erro)) {
            AnotaImpressao(erro);
            // Nothing to print: the document opened for the receipt is closed again.
            FechaCupomNaoFiscalECF(pTipoRel);
            return false;
        }
        ExibeMensagem(0, cImprimindo);
        // The gap is turned into text one character per byte, because the line commands of the
        // fiscal printer take strings.
        const QString destaque = QString::fromLatin1(Slips::Destaque());
        for (const Slips::TPassoTEF &passo : Slips::PassosTEF(linhas, Vias(*this, pVias))) {
            if (passo.Tipo == Slips::TPassoTEF::Linha) {
                if (!ImprimeLinhaDocNaoFiscalECF(pTipoRel, passo.Texto)) return false;
                continue;
            }
            // Both kinds of gap reach this line and ask for the first copy to be torn off; only
            // SegundaVia then brings back the printing message.
            if (!ImprimeLinhaDocNaoFiscalECF(pTipoRel, destaque)) return false;
            ExibeMensagem(2, QStringLiteral("Por favor, destaque a 1ª Via"));
            if (passo.Tipo == Slips::TPassoTEF::SegundaVia) ExibeMensagem(0, cImprimindo);
        }
        return FechaCupomNaoFiscalECF(pTipoRel);
    } catch (const std::exception &e) {
        AnotaImpressao(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFuncoesPAF::AbreCupomNaoFiscalECF(int pTipoRel, const QString &pFormaPag, const QString &pCOO,
                                        double pValor) {
    // Type 0 opens a document linked to the sale's coupon and needs its number, payment form and
    // value; type 1 needs none of them. Other types open nothing and still return true.
    if (pTipoRel == 0)
        ECF(ACBrECF1).AbreCupomVinculado(pCOO, pFormaPag, pValor);
    else if (pTipoRel == 1)
        ECF(ACBrECF1).AbreRelatorioGerencial();
    return true;
}

// Turns printer exceptions into false, which ImprimeTransacaoTEF tests after each line to stop at
// the first failure.
bool TFuncoesPAF::ImprimeLinhaDocNaoFiscalECF(int pTipoRel, const QString &pTexto) {
    try {
        if (pTipoRel == 0)
            ECF(ACBrECF1).LinhaCupomVinculado(pTexto);
        else if (pTipoRel == 1)
            ECF(ACBrECF1).LinhaRelatorioGerencial(pTexto);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::FechaCupomNaoFiscalECF(int pTipoRel) {
    try {
        // One command closes both kinds of document, so the types are not told apart here as they
        // are when opening and printing.
        if (pTipoRel == 0 || pTipoRel == 1) ECF(ACBrECF1).FechaRelatorio();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
