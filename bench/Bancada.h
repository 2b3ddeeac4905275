// The benchmark program: speed and memory of the terminal's own roads, each measured side by side with its
// floor (the least the database must do for the same result) on one till database built from db/ and
// upgraded, with forced writes as shipped. Absolute times vary between machines; the figures are ratios.
// A topic adds its figures with a section of its own (REGISTRA_SECAO in its file), run in file order.
#pragma once

#include "SqlExpr.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

class TDmVarnel;
struct TContagemFirebird;

// What every section shares: the database file, the main connection, the central data module on it and the
// products the set-up stored (ids 1 .. cProdutos, EAN-13 "789" + the id in ten digits, each with its stock
// row of company 1).
class TBancada {
public:
    static constexpr int cProdutos = 20000;

    QString Banco; // the database file
    TSQLConnection *Conexao = nullptr;
    TDmVarnel *Dm = nullptr;
    QString Programa; // this program, for the figures measured in a process of their own

    static QString EAN(int idProduto);
    // A connection of the embedded engine to a till database file, as the sections open it (not yet open).
    static void ConfiguraCaixa(TSQLConnection &c, const QString &banco);
    // A fresh copy of a database file beside it (its name plus sufixo), replacing an older one; empty when it
    // could not be made.
    static QString Copia(const QString &banco, const QString &sufixo);
    // The company's configuration with its sale defaults (customer, seller, classification and form of
    // payment 1, document type 0), saved as the company-settings screen saves it.
    static void ConfiguraVenda(TDmVarnel *dm);
    // The sale defaults, stock booked by every classification, stock control on the first thousand products,
    // the cash form of payment 1 and the company 1: what the closing road needs on a seeded database.
    static void PreparaVendas(TBancada &b);

    // The embedded engine opens a file for one process at a time: a child process gets it while the
    // connection is closed. The child works on arquivo when given, else on the connection's database.
    QString ExecutaFilho(const QStringList &argumentos, const QString &arquivo = {});

    // Milliseconds of one run of f.
    static double Mede(const std::function<void()> &f);
    // The median of n runs (fewer when the runs are long: at least one, as many as fit in about two
    // seconds, at most n).
    static double Mediana(int n, const std::function<void()> &f);
    static double Mediana(std::vector<double> tempos);

    // One printed figure: the value, and when it has one, its ratio to what it is measured against and
    // the target of that ratio (or of the value, for memory).
    void Figura(const QString &nome, double valor, const QString &unidade);
    void Razao(const QString &nome, double valor, double base, const QString &contra, double meta = 0);
    void Limite(const QString &nome, double valor, const QString &unidade, double meta);
    void Minimo(const QString &nome, double valor, const QString &unidade, double meta); // at least meta
    // What a road asked of the Firebird client over n runs of it, per run: statements run, texts prepared,
    // savepoints, commits.
    void Contagem(const QString &nome, const TContagemFirebird &contagem, int n);
    int Falhas = 0;
};

struct TSecaoBancada {
    const char *Nome;
    void (*Mede)(TBancada &);
};
bool RegistraSecao(TSecaoBancada secao);
#define REGISTRA_SECAO(nome, funcao) static const bool registrada_##funcao = RegistraSecao({nome, &funcao})

// Children of the program: "--filho <name>" runs the child step of that name on the database given after.
struct TFilhoBancada {
    const char *Nome;
    int (*Executa)(const QString &banco);
};
bool RegistraFilho(TFilhoBancada filho);
#define REGISTRA_FILHO(nome, funcao) static const bool filho_##funcao = RegistraFilho({nome, &funcao})

// Connection, data module and the settings of the sale road, as the terminal has them after login
// (sequential numbers, no stock or price checks, till "001", two decimals, no fiscal printer).
struct TAmbienteDm {
    explicit TAmbienteDm(const QString &banco);
    ~TAmbienteDm();
    TSQLConnection Conexao;
    std::unique_ptr<TDmVarnel> Dm;
};
