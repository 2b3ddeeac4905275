// A read-only statement of the fiscal file writers on the till database, its values bound as parameters.
#pragma once

#include "DBClient.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uLibrary.h"

#include <QStringList>

struct TConsultaFiscal {
    TSQLQuery Q;
    explicit TConsultaFiscal(const QStringList &sql) {
        Q.SQLConnection = gConexaoPrincipal;
        for (const QString &l : sql)
            Q.SQL().Add(l);
    }
    TConsultaFiscal &Data(const char *nome, TDateTime d) {
        Q.ParamByName(QLatin1String(nome))->SetAsDate(DateOf(d));
        return *this;
    }
    TConsultaFiscal &Texto(const char *nome, const QString &t) {
        Q.ParamByName(QLatin1String(nome))->SetAsString(t);
        return *this;
    }
    TConsultaFiscal &Inteiro(const char *nome, int v) {
        Q.ParamByName(QLatin1String(nome))->SetAsInteger(v);
        return *this;
    }
    TSQLQuery &Abre() {
        Q.Open();
        return Q;
    }
};

// The row(s) a statement with :pID reads on the main connection, held in the field list of the dataset that
// stamped them, so a digest walks the same fields in the same order and kinds whatever order the table
// keeps its columns in.
struct TRegistroCarimbado {
    TSQLQuery Q;
    TDataSetProvider Dsp;
    TClientDataSet Cds;
    TRegistroCarimbado(const char *sql, TClientDataSet *modelo, int id);
};
