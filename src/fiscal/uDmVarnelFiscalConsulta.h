// A read-only statement of the fiscal file writers on the till database, its values bound as parameters,
// and the text their fields carry.
#pragma once

#include "DBClient.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uLibrary.h"

#include <QStringList>

// A text field of the tax files: control characters (line breaks, tabs) become blanks, so that no field
// breaks its line.
inline QString TextoDeCampo(QString texto) {
    for (QChar &ch : texto)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = QLatin1Char(' ');
    return texto;
}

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
