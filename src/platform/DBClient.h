// The client dataset: rows cached in memory with a change log, loaded through a provider's query and
// applied back through it; or an in-memory dataset made with CreateDataSet.
#pragma once

#include "Provider.h"

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *parent = nullptr);

    TDataSetProvider *Provider = nullptr;

    // Parameters handed to the provider's query on Open.
    TParams &Params() { return FParams; }
    TParam *ParamByName(const QString &name) { return FParams.ParamByName(name); }
    void FetchParams(); // the parameter list of the provider's query, keeping values of known names

    // In-memory use: the declared fields, no rows.
    void CreateDataSet();
    void EmptyDataSet(); // drops every row and the change log

    // Posts a modified pending edit, then applies the change log through the provider. The first error
    // raises with every entry still pending; success clears the log and fires AfterApplyUpdates.
    int ApplyUpdates(int maxErrors);
    void CancelUpdates(); // back to the values since load or the last apply
    // The current row read again from its table through the provider (after an apply, the values the table
    // gave it: defaults, computed columns); no change logged.
    void RefreshRecord();
    void MergeChangeLog() { TDataSet::MergeChangeLog(); }

    TDataSetNotifyEvent BeforeApplyUpdates, AfterApplyUpdates;

protected:
    void InternalOpen() override;

private:
    friend class TDataSetProvider;
    TParams FParams;
    bool FCreating = false;
    // Where each field takes its value from in the provider's query, kept while neither side's fields
    // change (stamps), so a reopen of the same statement works nothing out again.
    struct TLayout {
        bool Valid = false;
        const TSQLQuery *Query = nullptr;
        quint64 QueryStamp = 0;
        quint64 Stamp = 0;
        std::vector<int> Source; // query field of each field; -1: calculated
        bool AsFetched = false;  // the query's rows are already these fields' rows
    };
    TLayout FLayout;
};
