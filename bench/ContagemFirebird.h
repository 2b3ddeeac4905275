// What the Firebird client is asked to do by this program, counted as it happens: the figures say how many
// statements a road runs besides how long it takes (times vary between machines, counts do not).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TContagemFirebird {
    long Preparos = 0;   // statement texts prepared
    long Execucoes = 0;  // statements run (prepared ones and texts run at once)
    long Savepoints = 0; // SAVEPOINT statements among them
    long Commits = 0;    // transactions committed
    long Rollbacks = 0;  // transactions rolled back

    TContagemFirebird operator-(const TContagemFirebird &antes) const {
        return {Preparos - antes.Preparos, Execucoes - antes.Execucoes, Savepoints - antes.Savepoints,
                Commits - antes.Commits, Rollbacks - antes.Rollbacks};
    }
    TContagemFirebird &operator+=(const TContagemFirebird &mais) {
        Preparos += mais.Preparos;
        Execucoes += mais.Execucoes;
        Savepoints += mais.Savepoints;
        Commits += mais.Commits;
        Rollbacks += mais.Rollbacks;
        return *this;
    }
};

// The counts since the program started.
TContagemFirebird ContagemFirebird();

// With ZELIMO_BENCH_TEXTOS set, each statement text is counted apart too (where a road's statements go):
// the texts run since the last call, most run first, and the count starts again.
std::vector<std::pair<std::string, long>> TextosFirebird();
