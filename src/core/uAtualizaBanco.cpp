#include "uAtualizaBanco.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uFrmSplash.h"

#include <exception>

namespace {

const char *const cSqlProcuraVersao =
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND (RDB$SYSTEM_FLAG IS NULL "
    "OR RDB$SYSTEM_FLAG = 0) AND RDB$RELATION_NAME = 'VERSAO' ";
const char *const cSqlLeVersao = "select id from versao";
const char *const cSqlSemeiaVersao = "insert into versao (id) values (1);";

// The three groups of blocks, each with its own order of steps.
enum class TGrupoBloco { PorBloco, PorComando, Direto };

TGrupoBloco GrupoDoBloco(int numero) {
    if (numero <= 9) return TGrupoBloco::PorBloco;
    if (numero <= 46) return TGrupoBloco::PorComando;
    return TGrupoBloco::Direto;
}

// What the bar gains when a block of the last group is skipped whole.
int PassosBlocoPulado(int numero) {
    return numero == 76 ? 0 : 3;
}

class TAtualizaBanco {
public:
    TAtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec, const std::function<void(unsigned)> &pausa)
        : FConexao(conexao), FProgresso(progresso), FRespTec(respTec), FPausa(pausa),
          FMaximo(UltimoBlocoAtualizacao()) {}

    void Executa() {
        if (!ExisteVersao()) {
            try {
                FConexao.ExecuteDirect(QString::fromLatin1(SQL_CRIA_VERSAO));
            } catch (const std::exception &) {
            }
        }
        LeVersao();
        for (const TBlocoAtualizacao &bloco : BlocosAtualizacao()) {
            switch (GrupoDoBloco(bloco.Numero)) {
            case TGrupoBloco::PorBloco:
                AplicaPorBloco(bloco);
                break;
            case TGrupoBloco::PorComando:
                AplicaPorComando(bloco);
                break;
            case TGrupoBloco::Direto:
                AplicaDireto(bloco);
                break;
            }
        }
    }

private:
    // The table counts as found when the lookup's first field is "VERSAO"; a failed lookup is told.
    bool ExisteVersao() {
        try {
            TSQLQuery qry;
            qry.SQLConnection = &FConexao;
            qry.SQL().Add(QString::fromLatin1(cSqlProcuraVersao));
            qry.Open();
            return !qry.IsEmpty() && qry.Fields(0)->AsString().toUpper().trimmed() == QLatin1String("VERSAO");
        } catch (const std::exception &) {
            ShowMessage(QStringLiteral("Falha na consulta inicial ao banco de dados."));
            return false;
        }
    }

    // The version text is read once; an error leaves it as far as it got and the splash as it was.
    void LeVersao() {
        try {
            if (!LeVersaoDaTabela()) {
                FConexao.ExecuteDirect(QString::fromLatin1(cSqlSemeiaVersao));
                LeVersaoDaTabela();
            }
            Texto(QStringLiteral("Carregando: Verificando versão BD."));
            FPosicao = 0;
            Barra();
        } catch (const std::exception &) {
        }
    }

    bool LeVersaoDaTabela() {
        TSQLQuery qry;
        qry.SQLConnection = &FConexao;
        qry.SQL().Add(QString::fromLatin1(cSqlLeVersao));
        qry.Open();
        if (qry.IsEmpty()) return false;
        FVersao = qry.Fields(0)->AsString();
        return true;
    }

    // Blocks 5 to 9: the splash once per block, then each statement in its protected step.
    void AplicaPorBloco(const TBlocoAtualizacao &bloco) {
        TextoDoBloco(bloco.Numero);
        Application->ProcessMessages();
        Avanca(1);
        for (const char *comando : bloco.Comandos) {
            try {
                if (StrToInt(FVersao) < bloco.Numero)
                    FConexao.ExecuteDirect(MontaComandoAtualizacao(comando, FRespTec));
            } catch (const std::exception &) {
            }
            FPausa(cPausaComandoAtualizacao);
        }
    }

    // Blocks 10 to 46: the splash and the bar with every statement.
    void AplicaPorComando(const TBlocoAtualizacao &bloco) {
        for (const char *comando : bloco.Comandos) {
            TextoDoBloco(bloco.Numero);
            try {
                Application->ProcessMessages();
                Avanca(1);
                if (StrToInt(FVersao) < bloco.Numero)
                    FConexao.ExecuteDirect(MontaComandoAtualizacao(comando, FRespTec));
            } catch (const std::exception &) {
            }
            FPausa(cPausaComandoAtualizacao);
        }
    }

    // Blocks 47 on: skipped whole when the version is above them. The conversion before the block is not
    // protected: a version that is not a number ends the upgrade here.
    void AplicaDireto(const TBlocoAtualizacao &bloco) {
        if (StrToInt(FVersao) > bloco.Numero) {
            Avanca(PassosBlocoPulado(bloco.Numero));
            return;
        }
        AplicaPorComando(bloco);
    }

    void TextoDoBloco(int numero) {
        Texto(QStringLiteral("Carregando: Aplicando Update %1 no BD.").arg(numero));
    }

    void Texto(const QString &texto) {
        if (FProgresso) FProgresso->MostraTexto(texto);
    }

    // The bar's position only shows activity; it stops at its maximum.
    void Avanca(int passos) {
        FPosicao = qMin(FPosicao + passos, FMaximo);
        Barra();
    }

    void Barra() {
        if (FProgresso) FProgresso->MostraBarra(0, FMaximo, FPosicao);
    }

    TSQLConnection &FConexao;
    IProgressoAtualizacao *FProgresso;
    const TResponsavelTecnico &FRespTec;
    const std::function<void(unsigned)> &FPausa;
    QString FVersao;
    int FPosicao = 0;
    int FMaximo;
};

} // namespace

void TProgressoSplash::MostraTexto(const QString &texto) {
    if (FSplash) FSplash->Carregando(texto);
}

void TProgressoSplash::MostraBarra(int minimo, int maximo, int posicao) {
    if (FSplash) FSplash->Progresso(minimo, maximo, posicao);
}

TResponsavelTecnico ResponsavelTecnicoDaInstalacao() {
    TResponsavelTecnico resp;
    resp.Cnpj = LeInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO_CNPJ));
    resp.Contato = LeInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO));
    resp.Email = LeInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO_EMAIL));
    resp.Fone = LeInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO_FONE));
    resp.HashCsrt = Protege(LeInstalacao(QLatin1String(Instalacao::CODIGO_SEGURANCA)),
                            VinculoColuna(QStringLiteral("CONFIG"), QStringLiteral("RESPTEC_HASHCSRT")));
    return resp;
}

void AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec) {
    // The pauses only let the splash be read: a program asked to end runs the rest of the block without them.
    AtualizaBanco(conexao, progresso, respTec, [](unsigned ms) {
        if (!Application->Terminated()) Sleep(ms);
    });
}

void AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec, const std::function<void(unsigned ms)> &pausa) {
    TAtualizaBanco(conexao, progresso, respTec, pausa).Executa();
}
