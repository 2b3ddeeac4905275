#include "uAtualizaBanco.h"

#include "Dialogs.h"
#include "EspacoDisco.h"
#include "EsperaConexao.h"
#include "FalhaDisco.h"
#include "Forms.h"
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uFrmSplash.h"
#include "uLibrary.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// ---- The copy the upgrade is taken back to ----------------------------------------------------------------

// What the upgrade asks of the disk beyond the copy: room for the file to grow. The blocks add tables,
// columns, indexes on the zelimos and rewrite rows of the zelimos and the configuration, so the growth goes
// with the size of the file; a new till's file grows by a few megabytes.
constexpr qint64 cCrescimentoMinimo = qint64(16) << 20;

qint64 CrescimentoAtualizacao(qint64 tamanho) {
    return std::max(tamanho, cCrescimentoMinimo);
}

// The operator's words for a system error met while the copy was written or put back.
QString CausaCopia(int erro) {
    switch (erro) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço em disco");
    case EFBIG:
        return QStringLiteral("o arquivo passaria do limite de tamanho de arquivo do sistema");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("sem permissão de gravação na pasta do banco de dados");
    default:
        return QStringLiteral("falha do disco");
    }
}

// Copies a file whole to `para` (written beside under a provisional name, flushed to the disk, then renamed),
// with the original's permissions. Answers 0, or the system error that stopped it (nothing is left behind).
int CopiaArquivo(const QString &de, const QString &para) {
    const QByteArray origem = QFile::encodeName(de);
    const QByteArray destino = QFile::encodeName(para);
    const QByteArray provisorio = destino + ".parcial";
    struct stat dados {};
    const int entrada = ::open(origem.constData(), O_RDONLY | O_CLOEXEC);
    if (entrada < 0) return errno;
    if (fstat(entrada, &dados) != 0) {
        const int erro = errno;
        ::close(entrada);
        return erro;
    }
    const int saida =
        ::open(provisorio.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, dados.st_mode & 07777);
    if (saida < 0) {
        const int erro = errno;
        ::close(entrada);
        return erro;
    }
    int erro = 0;
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lidos = ::read(entrada, bloco.data(), bloco.size());
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) erro = errno;
        if (lidos <= 0) break;
        for (ssize_t feito = 0; feito < lidos && !erro;) {
            const ssize_t n = ::write(saida, bloco.data() + feito, size_t(lidos - feito));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                erro = errno;
            else
                feito += n;
        }
        if (erro) break;
    }
    if (!erro && fsync(saida) != 0) erro = errno;
    ::close(entrada);
    if (::close(saida) != 0 && !erro) erro = errno;
    if (!erro && ::rename(provisorio.constData(), destino.constData()) != 0) erro = errno;
    if (erro) ::unlink(provisorio.constData());
    return erro;
}

// Flushes a folder's entries to the disk (a rename is kept only once its folder is).
void GravaPasta(const QString &pasta) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// The till database's copy beside its file, taken before the first statement of an upgrade and put back when
// the upgrade cannot be completed. The copy is a plain copy of the file made while no attachment of the
// program holds it (each is let go, so the engine has written everything and closed the file, and attached
// again afterwards): a copy of a file in use could miss pages the engine had not written yet.
class TCopiaBanco {
public:
    explicit TCopiaBanco(TSQLConnection &conexao) : FConexao(conexao), FArquivo(conexao.Database) {
        const QFileInfo info(FArquivo);
        FCopia = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                 QStringLiteral("_ANTES_ATUALIZACAO") +
                 (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    }

    // Whether the database is a file of this machine (a Firebird server's database is not copied).
    bool Local() const { return !FArquivo.isEmpty() && !EhBancoServidor(FArquivo); }
    const QString &Arquivo() const { return FArquivo; }
    const QString &Copia() const { return FCopia; }
    bool Feita() const { return FFeita; }

    // Answers 0 or the system error that kept the copy from being made.
    int Faz() {
        Solta();
        const int erro = CopiaArquivo(FArquivo, FCopia);
        if (!erro) GravaPasta(QFileInfo(FArquivo).absolutePath());
        FFeita = erro == 0;
        Reanexa();
        return erro;
    }

    // The file back as it was before the upgrade; answers 0 or the system error of the rename.
    int Devolve() {
        Solta();
        const int erro =
            ::rename(QFile::encodeName(FCopia).constData(), QFile::encodeName(FArquivo).constData()) ? errno
                                                                                                     : 0;
        if (!erro) {
            FFeita = false;
            GravaPasta(QFileInfo(FArquivo).absolutePath());
        }
        Reanexa();
        return erro;
    }

    void Remove() {
        if (FFeita) QFile::remove(FCopia);
        FFeita = false;
    }

    // The file as the engine opens it afresh: every attachment let go and attached again. Raises when the
    // file does not open (the upgrade left it unreadable).
    void ConfereAbertura() {
        Solta();
        FConexao.Open();
        Reanexa();
    }

private:
    // Every connection of the program attached to this file, let go; the ones that were connected are
    // attached again by Reanexa (also after a failed check of the file, once it is put back).
    void Solta() {
        for (TSQLConnection *c :
             {&FConexao, gConexaoPrincipal, gConexaoRetaguarda, gConexaoSequencia, gConexaoSequenciaSVR}) {
            if (!c || c->Database != FArquivo || !c->Connected()) continue;
            if (std::find(FSoltas.begin(), FSoltas.end(), c) != FSoltas.end()) continue;
            c->Close();
            FSoltas.push_back(c);
        }
    }

    void Reanexa() {
        for (TSQLConnection *c : FSoltas) {
            try {
                c->Open();
            } catch (const std::exception &) {
                // Attached again on its next use, which tells its own failure.
            }
        }
        FSoltas.clear();
    }

    TSQLConnection &FConexao;
    QString FArquivo, FCopia;
    bool FFeita = false;
    std::vector<TSQLConnection *> FSoltas;
};

// A statement the upgrade cannot go past: the disk cannot take it (full, past the file-size limit, not
// writable), the file is damaged, or the attachment was lost. Not a std::exception, so that the statement
// steps, which swallow the statements' own errors, let it through.
struct TParadaAtualizacao {
    int Bloco;
    QString Falha; // the operator's words for it
};

class TAtualizaBanco {
public:
    TAtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec, const std::function<void(unsigned)> &pausa)
        : FConexao(conexao), FProgresso(progresso), FRespTec(respTec), FPausa(pausa),
          FMaximo(UltimoBlocoAtualizacao()) {}

    bool Executa() {
        if (!ExisteVersao()) {
            try {
                FConexao.ExecuteDirect(QString::fromLatin1(SQL_CRIA_VERSAO));
            } catch (const std::exception &) {
            }
        }
        LeVersao();
        TCopiaBanco copia(FConexao);
        if (AtualizacaoDevida() && copia.Local() && !PreparaCopia(copia)) return false;
        try {
            AplicaBlocos();
            if (copia.Feita()) ConfereArquivo(copia);
        } catch (const TParadaAtualizacao &parada) {
            return Desfaz(copia, parada);
        }
        copia.Remove();
        return true;
    }

private:
    void AplicaBlocos() {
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

    // Some block is still to be applied: the version was read as a number below the last block's.
    bool AtualizacaoDevida() const {
        bool ok = false;
        const int versao = FVersao.trimmed().toInt(&ok);
        return ok && versao < UltimoBlocoAtualizacao();
    }

    // Before the first statement: the disk and the file-size limit leave room for the copy and for the file
    // to grow, and the copy is made. Nothing is changed when they do not: the operator is told what to free.
    bool PreparaCopia(TCopiaBanco &copia) {
        const QString pasta = QFileInfo(copia.Arquivo()).absolutePath();
        const qint64 tamanho = QFileInfo(copia.Arquivo()).size();
        const qint64 crescimento = CrescimentoAtualizacao(tamanho);
        const qint64 limite = LimiteTamanhoArquivo();
        if (limite >= 0 && limite < tamanho + crescimento) {
            Informa(
                QStringLiteral(
                    "O limite de tamanho de arquivo do sistema (%1) não deixa o banco de dados do caixa (%2) "
                    "crescer o que a atualização do banco de dados precisa (até %3). Nada foi alterado e o "
                    "sistema será encerrado. Chame o suporte para aumentar o limite de tamanho de arquivo do "
                    "sistema e abra o sistema novamente.")
                    .arg(TamanhoLegivel(limite), TamanhoLegivel(tamanho),
                         TamanhoLegivel(tamanho + crescimento)));
            return false;
        }
        const qint64 livre = EspacoLivre(pasta);
        if (livre >= 0 && livre < tamanho + crescimento) {
            Informa(
                QStringLiteral(
                    "Não há espaço em disco para atualizar o banco de dados do caixa: a atualização precisa "
                    "de %1 livres no disco do caixa (uma cópia de segurança do banco de dados e o que ele "
                    "cresce) e há %2. Nada foi alterado e o sistema será encerrado. Libere espaço no disco "
                    "do caixa (pasta %3) e abra o sistema novamente.")
                    .arg(TamanhoLegivel(tamanho + crescimento), TamanhoLegivel(livre),
                         QDir::toNativeSeparators(pasta)));
            return false;
        }
        if (const int erro = copia.Faz()) {
            Informa(
                QStringLiteral(
                    "Não foi possível fazer a cópia de segurança do banco de dados do caixa antes da "
                    "atualização (%1): nada foi alterado e o sistema será encerrado. Libere espaço no disco "
                    "do caixa (pasta %2) e abra o sistema novamente.")
                    .arg(CausaCopia(erro), QDir::toNativeSeparators(pasta)));
            return false;
        }
        return true;
    }

    // After the last statement the file must open afresh: an engine that met the disk's limit may have left
    // it unreadable without a statement failing.
    // The operator reads our words only; the engine's own text goes to the error log.
    void ConfereArquivo(TCopiaBanco &copia) {
        try {
            copia.ConfereAbertura();
        } catch (const EFalhaAbertura &e) {
            GravaLogErro(QStringLiteral("AtualizaBanco"), QStringLiteral("ConfereArquivo"), e.Detalhe);
            throw TParadaAtualizacao{UltimoBlocoAtualizacao(), e.Message()};
        } catch (const Exception &e) {
            GravaLogErro(QStringLiteral("AtualizaBanco"), QStringLiteral("ConfereArquivo"), e.Message());
            const QString traduzida = TraduzFalhaDisco(e.Message());
            throw TParadaAtualizacao{
                UltimoBlocoAtualizacao(),
                traduzida != e.Message()
                    ? traduzida
                    : QStringLiteral("o banco de dados do caixa não abre mais depois dela.")};
        }
    }

    // The upgrade stopped: the file goes back to its copy and the operator is told.
    bool Desfaz(TCopiaBanco &copia, const TParadaAtualizacao &parada) {
        const QString inicio =
            QStringLiteral(
                "A atualização do banco de dados do caixa não pôde ser concluída (atualização %1): %2")
                .arg(parada.Bloco)
                .arg(parada.Falha);
        if (!copia.Feita()) {
            Informa(inicio + QStringLiteral(" O sistema será encerrado; resolva a falha e abra o sistema "
                                            "novamente para que a atualização continue."));
            return false;
        }
        if (const int erro = copia.Devolve()) {
            Informa(inicio +
                    QStringLiteral(" A cópia de segurança do banco de dados não pôde ser devolvida (%1): ela "
                                   "ficou em %2. O sistema será encerrado; chame o suporte.")
                        .arg(CausaCopia(erro), QDir::toNativeSeparators(copia.Copia())));
            return false;
        }
        Informa(inicio + QStringLiteral(" O banco de dados foi devolvido como estava antes da atualização "
                                        "(versão %1) e o sistema será encerrado. Resolva a falha e abra o "
                                        "sistema novamente.")
                             .arg(FVersao.trimmed()));
        return false;
    }

    void Informa(const QString &texto) { MessageDlg(texto, mtError, mbOK); }

    // One statement of block `bloco`. The errors the blocks expect (an object already there, a column
    // already added, data not valid) are the statement's own, swallowed by its step; a disk that cannot take
    // the statement, a damaged file or a lost attachment stop the upgrade before the block's version is
    // stored.
    void AplicaComando(int bloco, const char *comando) {
        try {
            // In a transaction of its own, undone whole when the disk refuses its commit: a statement the
            // engine could not commit must leave nothing open that keeps the file from being let go.
            TTransacao transacao(&FConexao);
            FConexao.ExecuteDirect(MontaComandoAtualizacao(comando, FRespTec));
            transacao.Confirma();
        } catch (const EFalhaDisco &e) {
            throw TParadaAtualizacao{bloco, e.Message()};
        } catch (const EConexaoPerdida &e) {
            throw TParadaAtualizacao{bloco, e.Message()};
        }
    }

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
                if (StrToInt(FVersao) < bloco.Numero) AplicaComando(bloco.Numero, comando);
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
                if (StrToInt(FVersao) < bloco.Numero) AplicaComando(bloco.Numero, comando);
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

bool AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec) {
    // The pauses only let the splash be read: a program asked to end runs the rest of the block without them.
    return AtualizaBanco(conexao, progresso, respTec, [](unsigned ms) {
        if (!Application->Terminated()) Sleep(ms);
    });
}

bool AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec, const std::function<void(unsigned ms)> &pausa) {
    return TAtualizaBanco(conexao, progresso, respTec, pausa).Executa();
}
