// A case with the central data module created on its own till database, as the start-up road creates it:
// the main connection open, the company of the session 1, the scripted dialogs and the test clock.
#pragma once

#include "DBClient.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include "uDmVarnel.h"
#include "ZelimoTest.h"
#include <QTemporaryDir>

#include <memory>

class DmVarnelTest : public ZelimoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a data text as written, outside any save.
    void Exec(const QString &sql);
    // The first column of the first row, or an invalid value when none came back.
    QVariant Scalar(const QString &sql);
    // The record digest recomputed from the current record of a dataset, field by field by its kind,
    // leaving out the digest field (the rule the stored digests depend on).
    static QString DigestoEsperado(TDataSet *ds);

    // The case's own copy of an upgraded till database (the upgrade runs once per schema, not per case).
    static QString ModeloAtualizado();
    QTemporaryDir Pasta;
    TSQLConnection Conexao;
    std::unique_ptr<TDmVarnel> Dm;
};
