// The PIX settings the central data module reads from the integration server.
#include "Dialogs.h"
#include "SqlExpr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uPixConfiguracao.h"

#include <memory>

namespace {

// A query on the integration server's connection. The first row is the one of the lowest first column:
// an unordered select would hand back any row.
std::unique_ptr<TSQLQuery> ConsultaServidor(const QString &tabela) {
    if (!gConexaoServidor) throw EDatabaseError(QStringLiteral("Sem conexão com o servidor"));
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoServidor;
    q->SQL().Add(QStringLiteral("select * from %1 order by 1").arg(tabela));
    return q;
}

} // namespace

void TDmVarnel::CapturaChavePix() {
    sChavePix.clear();
    sEstabelecePix.clear();
    sCidadePix.clear();
    // The static key lives on the integration server: a till without one has no key to read, and nothing
    // failed (the closing screen's PIX says the key is not configured when it is used).
    if (!ServidorIntegracaoConfigurado()) return;
    try {
        ReconectaServidor();
        const auto q = ConsultaServidor(QStringLiteral("configuracao"));
        q->Open();
        if (!q->IsEmpty()) {
            const QString chave = q->FieldByName(QStringLiteral("pix_chave"))->AsString();
            const QString estabelecimento = q->FieldByName(QStringLiteral("pix_estabece"))->AsString();
            const QString cidade = q->FieldByName(QStringLiteral("pix_cidade"))->AsString();
            sChavePix = chave;
            sEstabelecePix = estabelecimento;
            sCidadePix = cidade;
        }
    } catch (const std::exception &e) {
        sChavePix.clear();
        sEstabelecePix.clear();
        sCidadePix.clear();
        // A server out of reach is told once in a start: when the connection step already said so, the
        // missing key is no news.
        const bool inacessivel = ServidorInacessivel(e);
        if (inacessivel && ServidorInacessivelAvisado()) return;
        ShowMessage(QStringLiteral("Erro ao capturar a chave PIX. Falha na conexão com o servidor!"));
        if (inacessivel) MarcaServidorInacessivelAvisado();
    }
}

bool TDmVarnel::LerConfiguracaoPIX() {
    const auto q = ConsultaServidor(QStringLiteral("config_pix"));
    q->Open();
    if (q->IsEmpty()) return false;
    LeConfiguracaoPIX(q.get(), gConfigPIX);
    gCobExpiracao = gConfigPIX.CobExpiracao;
    return true;
}

void TDmVarnel::GravarConfiguracaoPIX() {
    GravaConfiguracaoPIXCnf(gConfigPIX);
}
