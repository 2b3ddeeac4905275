#include "FalhaDisco.h"

#include <cerrno>
#include <cstring>

namespace {

// What the operator reads for each cause: what happened and what to do. Nothing was written: the statement
// or the commit that failed is undone. The system's words for the cause follow the engine's, in the machine's
// language or in English.
struct TCausa {
    int Erro;
    const char *Ingles; // nullptr: the system's words in English are not looked for
    const char *Mensagem;
};

constexpr const char *cSemEspaco =
    "Não há espaço em disco para o banco de dados do caixa: a gravação não foi feita. Libere espaço no disco "
    "do caixa (ou chame o suporte) e tente novamente.";
constexpr const char *cTamanhoMaximo =
    "O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema permite: a gravação não foi "
    "feita. Chame o suporte para verificar o limite de tamanho de arquivo do sistema.";
constexpr const char *cSemPermissao =
    "O arquivo do banco de dados do caixa não pode ser gravado (sem permissão de gravação ou disco somente "
    "para leitura): a gravação não foi feita. Chame o suporte para verificar o arquivo e a pasta do banco de "
    "dados.";
constexpr const char *cNaoEncontrado =
    "O arquivo do banco de dados do caixa não foi encontrado: a gravação não foi feita. Chame o suporte para "
    "verificar o arquivo e o caminho do banco de dados.";
constexpr const char *cFalhaDisco =
    "Falha do disco ao ler ou gravar o banco de dados do caixa: a gravação não foi feita. Chame o suporte "
    "para verificar o disco do caixa.";

constexpr TCausa cCausas[] = {
    {ENOSPC, "No space left on device", cSemEspaco},
    {EDQUOT, "Disk quota exceeded", cSemEspaco},
    {EFBIG, "File too large", cTamanhoMaximo},
    {EACCES, "Permission denied", cSemPermissao},
    {EPERM, "Operation not permitted", cSemPermissao},
    {EROFS, "Read-only file system", cSemPermissao},
    {ENOENT, "No such file or directory", cNaoEncontrado},
    {ENOTDIR, nullptr, cNaoEncontrado},
    {ESTALE, nullptr, cNaoEncontrado},
};

// The engine's words for an I/O failure of a database file, and for a database it opened read-only.
constexpr const char *cFalhaES = "I/O error during";
constexpr const char *cSomenteLeitura = "read-only database";
constexpr const char *cAbertura = "during \"open";

} // namespace

bool FalhaAbertura(const QString &texto) {
    return texto.contains(QLatin1String(cFalhaES)) && texto.contains(QLatin1String(cAbertura));
}

int ErroSistemaDoTexto(const QString &texto) {
    if (!texto.contains(QLatin1String(cFalhaES)) || FalhaAbertura(texto)) return 0;
    for (const TCausa &c : cCausas) {
        const QString local = QString::fromLocal8Bit(std::strerror(c.Erro));
        if (texto.contains(local, Qt::CaseInsensitive)) return c.Erro;
    }
    for (const TCausa &c : cCausas)
        if (c.Ingles && texto.contains(QLatin1String(c.Ingles), Qt::CaseInsensitive)) return c.Erro;
    return EIO;
}

QString MensagemFalhaDisco(int erroSistema) {
    for (const TCausa &c : cCausas)
        if (c.Erro == erroSistema) return QString::fromUtf8(c.Mensagem);
    return QString::fromUtf8(cFalhaDisco);
}

QString MensagemSomenteLeitura() {
    return QString::fromUtf8(cSemPermissao);
}

QString TraduzFalhaDisco(const QString &texto) {
    if (texto.contains(QLatin1String(cSomenteLeitura), Qt::CaseInsensitive)) return MensagemSomenteLeitura();
    const int erro = ErroSistemaDoTexto(texto);
    return erro ? MensagemFalhaDisco(erro) : texto;
}
