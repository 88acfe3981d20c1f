#include "ui/ComboRows.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>

namespace t47::ui {

void OfferComboRow(QComboBox* combo, int row, bool offered)
{
    if (combo == nullptr || row < 0 || row >= combo->count())
        return;
    // Hiding the row only keeps it out of the drop-down; QComboBox's own key and wheel stepping
    // and the view's keyboard search skip rows that are not enabled.
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setRowHidden(row, !offered);
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = model->item(row, combo->modelColumn()))
            item->setEnabled(offered);
}

bool ComboRowOffered(const QComboBox* combo, int row)
{
    if (combo == nullptr || row < 0 || row >= combo->count())
        return false;
    const QModelIndex index = combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
    return (combo->model()->flags(index) & Qt::ItemIsEnabled) != 0;
}

} // namespace t47::ui
