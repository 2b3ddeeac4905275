#include "FalhaDisco.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <QRegularExpression>
#include <vector>

namespace {

// What the operator reads for each cause: what failed (a write or a read of which database), what happened
// and what to do. Nothing was written: the statement or the commit that failed is undone. The system's words
// for the cause follow the engine's, in the machine's language or in English. %1: the database's name, %2:
// its disk.
struct TCausa {
    int Erro;
    const char *Ingles; // nullptr: the system's words in English are not looked for
    const char *Gravacao;
    const char *Leitura;
};

constexpr const char *cSemEspaco =
    "Não há espaço em disco para o %1: a gravação não foi feita. Libere espaço "
    "no %2 (ou chame o suporte) e tente novamente.";
constexpr const char *cTamanhoMaximo = "O arquivo do %1 chegou ao maior tamanho que o sistema permite: a "
                                       "gravação não foi feita. Chame o suporte "
                                       "para verificar o limite de tamanho de arquivo do sistema.";
constexpr const char *cTamanhoMaximoLeitura =
    "O arquivo do %1 passa do maior tamanho que o sistema permite: a leitura não foi feita. Chame o suporte "
    "para verificar o limite de tamanho de arquivo do sistema.";
constexpr const char *cSemPermissao =
    "O arquivo do %1 não pode ser gravado (sem permissão de gravação ou disco somente para leitura): a "
    "gravação não foi feita. Chame o suporte para verificar o arquivo e a pasta do banco de dados.";
constexpr const char *cSemPermissaoLeitura =
    "O arquivo do %1 não pode ser lido (sem permissão de leitura): a leitura não foi feita. Chame o suporte "
    "para verificar o arquivo e a pasta do banco de dados.";
constexpr const char *cNaoEncontrado = "O arquivo do %1 não foi encontrado: a gravação não foi feita. Chame "
                                       "o suporte para verificar o arquivo e "
                                       "o caminho do banco de dados.";
constexpr const char *cNaoEncontradoLeitura =
    "O arquivo do %1 não foi encontrado: a leitura não foi feita. Chame o suporte para verificar o arquivo e "
    "o caminho do banco de dados.";
constexpr const char *cFalhaDisco =
    "Falha do disco ao gravar o %1: a gravação não foi feita. Chame o suporte "
    "para verificar o %2.";
constexpr const char *cFalhaDiscoLeitura = "Falha do disco ao ler o %1: a leitura não foi feita. Chame o "
                                           "suporte para verificar o %2.";

constexpr TCausa cCausas[] = {
    {ENOSPC, "No space left on device", cSemEspaco, cFalhaDiscoLeitura},
    {EDQUOT, "Disk quota exceeded", cSemEspaco, cFalhaDiscoLeitura},
    {EFBIG, "File too large", cTamanhoMaximo, cTamanhoMaximoLeitura},
    {EACCES, "Permission denied", cSemPermissao, cSemPermissaoLeitura},
    {EPERM, "Operation not permitted", cSemPermissao, cSemPermissaoLeitura},
    {EROFS, "Read-only file system", cSemPermissao, cSemPermissaoLeitura},
    {ENOENT, "No such file or directory", cNaoEncontrado, cNaoEncontradoLeitura},
    {ENOTDIR, nullptr, cNaoEncontrado, cNaoEncontradoLeitura},
    {ESTALE, nullptr, cNaoEncontrado, cNaoEncontradoLeitura},
};

// A damaged file, at any statement or at its opening. %3: " (the file)" when known.
constexpr const char *cDanificado = "O arquivo do %1%3 está danificado: o sistema não consegue ler parte "
                                    "dele, e nada foi gravado. Restaure a "
                                    "última cópia de segurança do banco de dados e chame o suporte.";

// The engine's words for an I/O failure of a database file, for a database it opened read-only, for the
// file's operation, and for a damaged file.
constexpr const char *cFalhaES = "I/O error during";
constexpr const char *cSomenteLeitura = "read-only database";
constexpr const char *cAbertura = "during \"open";
constexpr const char *cLeituras[] = {"during \"read\"", "during \"lseek\""};
constexpr const char *cDanos[] = {
    "database file appears corrupt",
    "wrong page type",
    "checksum error on database page",
    "internal Firebird consistency check",
    // A page whose bytes are no page the engine wrote (it takes them for an encrypted one).
    "page appears encrypted",
    // A file cut short: its header tells more pages than it holds.
    "File size is less than expected",
};

// The engine's words for a database file another engine instance holds (another program opened it, or
// inherited it open from one that did): the file is in use, no disk failed.
constexpr const char *cEmUso[] = {
    "Database already opened with engine instance",
    "during \"lock\" operation",
};

// The engine's failures to open a file, with the operator's words (%1: the database's name, %3: the file).
struct TAbertura {
    std::vector<const char *> Trechos; // all of them in the engine's text
    const char *Mensagem;
};

constexpr const char *cAberturaNaoEncontrado =
    "O arquivo do %1 (%3) não foi encontrado. Verifique o caminho do banco de dados na configuração da "
    "conexão ou chame o suporte.";
constexpr const char *cAberturaSemPermissao =
    "O arquivo do %1 (%3) não pode ser aberto para leitura e gravação (sem permissão ou disco somente para "
    "leitura). Chame o suporte para verificar o arquivo e a pasta do banco de dados.";

constexpr const char *cAberturaNaoEBanco =
    "O arquivo %3 não é um banco de dados do sistema, ou está danificado: o %1 não pode ser aberto. "
    "Verifique o caminho do banco de dados na configuração da conexão; se ele está certo, restaure a última "
    "cópia de segurança do banco de dados e chame o suporte.";
constexpr const char *cAberturaEmUso =
    "O arquivo do %1%3 está em uso por outro programa e não pode ser aberto. Feche o programa que o está "
    "usando, ou reinicie o computador, e abra o sistema novamente; se continuar, chame o suporte.";

const TAbertura cAberturas[] = {
    {{cAbertura, "No such file or directory"}, cAberturaNaoEncontrado},
    {{cAbertura, "Not a directory"}, cAberturaNaoEncontrado},
    {{cAbertura, "Permission denied"}, cAberturaSemPermissao},
    {{"no permission for read-write access"}, cAberturaSemPermissao},
    {{"is not a valid database"}, cAberturaNaoEBanco},
    // The path names a folder.
    {{"Is a directory"}, cAberturaNaoEBanco},
    {{"unsupported on-disk structure"},
     "O arquivo do %1 (%3) é de outra versão do sistema de banco de dados e não pode ser aberto. Chame o "
     "suporte."},
    {{"user name and password are not defined"},
     "O usuário ou a senha do %1 (%3) foram recusados. Verifique-os na configuração da conexão ou chame o "
     "suporte."},
};

struct TNomeBanco {
    QString Caminho, Nome, Disco;
};

std::mutex gNomesMutex;
std::vector<TNomeBanco> gNomes;

const TNomeBanco &Caixa() {
    static const TNomeBanco caixa{
        {}, QStringLiteral("banco de dados do caixa"), QStringLiteral("disco do caixa")};
    return caixa;
}

// A database's path as the engine names it: a Firebird server's "host:path" or "host/port:path" by its path.
QString CaminhoNoMotor(const QString &caminho) {
    static const QRegularExpression servidor(QStringLiteral("^[^:/\\\\]{2,}(/\\d+)?:"));
    const auto m = servidor.match(caminho);
    return m.hasMatch() ? caminho.mid(m.capturedLength()) : caminho;
}

// The named database whose file the text names (the longest path that fits), or the till's.
TNomeBanco NomeDoTexto(const QString &texto) {
    std::lock_guard<std::mutex> trava(gNomesMutex);
    const TNomeBanco *achado = nullptr;
    for (const TNomeBanco &n : gNomes)
        if (!n.Caminho.isEmpty() && texto.contains(n.Caminho) &&
            (!achado || n.Caminho.size() > achado->Caminho.size()))
            achado = &n;
    return achado ? *achado : Caixa();
}

QString Preenche(const char *modelo, const TNomeBanco &nome, const QString &arquivo = {}) {
    QString texto = QString::fromUtf8(modelo);
    texto.replace(QLatin1String("%1"), nome.Nome);
    texto.replace(QLatin1String("%2"), nome.Disco);
    texto.replace(QLatin1String("%3"), arquivo);
    return texto;
}

bool Leitura(const QString &texto) {
    for (const char *l : cLeituras)
        if (texto.contains(QLatin1String(l))) return true;
    return false;
}

} // namespace

bool EmUsoPorOutroPrograma(const QString &texto) {
    for (const char *u : cEmUso)
        if (texto.contains(QLatin1String(u), Qt::CaseInsensitive)) return true;
    return false;
}

QString MensagemEmUso(const QString &caminho, const QString &texto) {
    // The file as the opening names it, or as the engine's text does ("... for file "path"").
    static const QRegularExpression doTexto(QStringLiteral("for file \"([^\"]+)\""));
    const QString arquivo = caminho.isEmpty() ? doTexto.match(texto).captured(1) : caminho;
    const TNomeBanco nome = NomeDoTexto(caminho.isEmpty() ? texto : CaminhoNoMotor(caminho));
    return Preenche(cAberturaEmUso, nome,
                    arquivo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(arquivo));
}

void NomeiaBancoDados(const QString &caminho, const QString &nome, const QString &disco) {
    const QString noMotor = CaminhoNoMotor(caminho);
    if (noMotor.isEmpty()) return;
    std::lock_guard<std::mutex> trava(gNomesMutex);
    for (TNomeBanco &n : gNomes)
        if (n.Caminho == noMotor) {
            n.Nome = nome;
            n.Disco = disco;
            return;
        }
    gNomes.push_back({noMotor, nome, disco});
}

bool FalhaAbertura(const QString &texto) {
    return texto.contains(QLatin1String(cFalhaES)) && texto.contains(QLatin1String(cAbertura));
}

int ErroSistemaDoTexto(const QString &texto) {
    if (!texto.contains(QLatin1String(cFalhaES)) || FalhaAbertura(texto) || EmUsoPorOutroPrograma(texto))
        return 0;
    for (const TCausa &c : cCausas) {
        const QString local = QString::fromLocal8Bit(std::strerror(c.Erro));
        if (texto.contains(local, Qt::CaseInsensitive)) return c.Erro;
    }
    for (const TCausa &c : cCausas)
        if (c.Ingles && texto.contains(QLatin1String(c.Ingles), Qt::CaseInsensitive)) return c.Erro;
    return EIO;
}

QString MensagemFalhaDisco(int erroSistema, const QString &texto) {
    const bool leitura = Leitura(texto);
    const TNomeBanco nome = NomeDoTexto(texto);
    for (const TCausa &c : cCausas)
        if (c.Erro == erroSistema) return Preenche(leitura ? c.Leitura : c.Gravacao, nome);
    return Preenche(leitura ? cFalhaDiscoLeitura : cFalhaDisco, nome);
}

QString MensagemSomenteLeitura(const QString &texto) {
    return Preenche(cSemPermissao, NomeDoTexto(texto));
}

bool BancoDanificado(const QString &texto) {
    static const QRegularExpression paginaTrocada(QStringLiteral("page \\d+ is of wrong type"));
    for (const char *d : cDanos)
        if (texto.contains(QLatin1String(d), Qt::CaseInsensitive)) return true;
    return paginaTrocada.match(texto).hasMatch();
}

QString MensagemBancoDanificado(const QString &texto) {
    return Preenche(cDanificado, NomeDoTexto(texto));
}

QString MensagemFalhaAbertura(const QString &caminho, const QString &texto) {
    TNomeBanco nome = NomeDoTexto(CaminhoNoMotor(caminho));
    if (BancoDanificado(texto)) return Preenche(cDanificado, nome, QStringLiteral(" (%1)").arg(caminho));
    if (EmUsoPorOutroPrograma(texto)) return MensagemEmUso(caminho, texto);
    for (const TAbertura &a : cAberturas) {
        bool todos = true;
        for (const char *t : a.Trechos)
            todos = todos && texto.contains(QLatin1String(t), Qt::CaseInsensitive);
        if (todos) return Preenche(a.Mensagem, nome, caminho);
    }
    return {};
}

QString TraduzFalhaDisco(const QString &texto) {
    if (texto.contains(QLatin1String(cSomenteLeitura), Qt::CaseInsensitive))
        return MensagemSomenteLeitura(texto);
    if (BancoDanificado(texto)) return MensagemBancoDanificado(texto);
    if (EmUsoPorOutroPrograma(texto)) return MensagemEmUso({}, texto);
    const int erro = ErroSistemaDoTexto(texto);
    return erro ? MensagemFalhaDisco(erro, texto) : texto;
}

QString DetalheMotor(const std::exception &e) {
    if (const auto *abertura = dynamic_cast<const EFalhaAbertura *>(&e)) return abertura->Detalhe;
    if (const auto *disco = dynamic_cast<const EFalhaDisco *>(&e)) return disco->Detalhe;
    return {};
}
