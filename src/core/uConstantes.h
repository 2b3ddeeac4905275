// The statement blocks that bring the till database forward from the schema the file ships with.
// Block N is applied when the stored version (table VERSAO) is below N; each block ends by storing N.
#pragma once

#include <QString>
#include <span>

// One block: its number and its statements in order, one statement per text. Procedure and trigger
// bodies are single texts (no terminator switching), run unprepared so their colon variables reach the
// server.
struct TBlocoAtualizacao {
    int Numero;
    std::span<const char *const> Comandos;
};

// Blocks 5 to 63, 72 to 82 and the terminal's own blocks after 82, ascending.
std::span<const TBlocoAtualizacao> BlocosAtualizacao();

// The number of the last block: the schema version a fully upgraded database holds.
int UltimoBlocoAtualizacao();

// Creates the version table when the database has none.
extern const char *const SQL_CRIA_VERSAO;

// The software house's technical contact and security code written by blocks 38, 82 and 83. They are
// settings of the installation (empty by default); the code arrives already in its protected form.
struct TResponsavelTecnico {
    QString Cnpj;
    QString Contato;
    QString Email;
    QString Fone;
    QString HashCsrt;
};

// A block statement ready to run: the technical-contact marks ({RESPTEC_CNPJ}, {RESPTEC_CONTATO},
// {RESPTEC_EMAIL}, {RESPTEC_FONE}, {RESPTEC_HASHCSRT}) become quoted literals cut to their columns.
QString MontaComandoAtualizacao(const char *comando, const TResponsavelTecnico &resp);
