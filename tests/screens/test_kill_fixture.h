// The kill cases of the sales screen: a run of till work in a child process (this test program running the
// fixture's disabled child case on a copy of the prepared database, the copy named in
// ZELIMO_TESTE_BANCO_FILHO), killed (SIGKILL) at points spread over the run's time, each killed copy read
// back by the case.
#pragma once

#include "test_emizelimo.h"

#include <functional>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

class KillTest : public EmiZelimoTest {
protected:
    // The child case, "Suite.DISABLED_Name", of the fixture.
    virtual QString CasoFilho() const = 0;

    // Closes everything the case holds on the database, so that another process may open it.
    void Solta();
    // Starts the child on the file; answers once it is about to start its work (what it wrote after that
    // in `depois`).
    bool IniciaFilho(QProcess &filho, const QString &banco, QByteArray *depois = nullptr);
    // The case's database, as prepared, becomes the model of the children (the case lets it go); then the
    // child runs to its end on a copy of it (within `prazoMs`, exit code 0): the copy it left in Inteiro,
    // how long its work took from its start to its "done" (20 ms at least) in Tempo.
    void CorreInteiro(int prazoMs);
    // `mortes` children, each on its own copy of the model, killed at points spread over Tempo (the early
    // ones near the start); each killed copy handed to `confere`, then removed. `antes` runs before each
    // child starts (to put back what a child uses besides its database).
    void Mata(int mortes, const std::function<void(const QString &banco)> &confere,
              const std::function<void()> &antes = {});
    // Mata, again over a spread `escala` times as long (up to two rounds more), while the kills have not yet
    // caught what the case needs to have seen (`bastou`): a loaded machine can run a child slower or faster
    // than the run that timed it.
    void MataAte(int mortes, const std::function<void(const QString &banco)> &confere,
                 const std::function<bool()> &bastou, double escala, const std::function<void()> &antes = {});

    // The case's database, as prepared, becomes the model of the children (the case lets it go), without a
    // timing run: for kills aimed by what the child's road shows rather than by its time.
    void UsaModelo();
    // A fresh copy of the model for one child.
    QString CopiaModelo();

    // In the child: the database file the parent hands it.
    static QString BancoDoFilho();
    // In the child: lets go of the case's own database and opens the data module on the parent's file, as
    // the till has it (till 001, two decimals).
    void AbreModuloDoFilho();
    // In the child: tells the parent it is about to start its work (the kills are timed from here).
    static void AvisaPronto();
    // In the child: its work is done.
    static void AvisaFeito();

    QString Inteiro; // the copy the whole run left
    qint64 Tempo = 0;

private:
    QTemporaryDir FPasta; // the children's copies
    QString FModelo;
    int FMortes = 0; // the copies made, so each child's copy has a name of its own
    int FFilhos = 0; // the children started, so each keeps its engine's lock tables apart
};
