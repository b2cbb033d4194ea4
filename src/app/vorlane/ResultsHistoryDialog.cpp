/*
 * Builds the filter row, table and status line of a dialog, then fills the table from the results
 * database. All data comes through Search: it turns the filter fields into a query, opens the
 * store, selects the rows and writes them as text cells. The constructor runs it once as its last
 * step, and the button runs it again. The store is opened anew for each search and released when
 * Search returns. A double-click takes the path from the row's File cell, so that column is data
 * as well as display.
 */
#include "vorlane/ResultsHistoryDialog.h"

#include "context/ProgramContext.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "store/History.h"
#include "store/Recorder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kShown = 1000; // rows at the most; a narrower filter finds older tests

} // namespace

ResultsHistoryDialog::ResultsHistoryDialog(const ProgramContext& context,
                                           std::function<void(const std::string&)> open,
                                           QWidget* parent)
    : QDialog(parent), m_context(context), m_fnOpen(std::move(open)) {
    setWindowTitle(QStringLiteral("Results History"));
    setObjectName(QStringLiteral("ResultsHistory"));
    auto* top = new QVBoxLayout(this);

    auto* filters = new QGridLayout;
    // Puts the label at `column` and its edit at `column + 1`. Model, given column 2, has its edit
    // in column 3, which is why columns 1 and 3 are the ones that stretch. The buddy link lets the
    // label's & shortcut move the focus to the edit.
    const auto field = [this, filters](const QString& caption, int row, int column,
                                       const QString& placeholder) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(placeholder);
        label->setBuddy(edit);
        filters->addWidget(label, row, column);
        filters->addWidget(edit, row, column + 1);
        return edit;
    };
    m_serial = field(QStringLiteral("&Serial#"), 0, 0, QString());
    m_model = field(QStringLiteral("&Model"), 0, 2, QString());
    m_since = field(QStringLiteral("&From"), 1, 0, QStringLiteral("YYYY-MM-DD"));
    m_until = field(QStringLiteral("&To"), 1, 2, QStringLiteral("YYYY-MM-DD"));
    auto* verdictLabel = new QLabel(QStringLiteral("&Verdict"), this);
    m_verdict = new QComboBox(this);
    // The order and the texts both matter: Search treats index 0 as no verdict filter and passes
    // the text of any other entry on as the filter value.
    m_verdict->addItems({QStringLiteral("All"), QStringLiteral("PASS"), QStringLiteral("FAIL"),
                         QStringLiteral("INCOMPLETE")});
    verdictLabel->setBuddy(m_verdict);
    filters->addWidget(verdictLabel, 0, 4);
    filters->addWidget(m_verdict, 0, 5);
    auto* search = new QPushButton(QStringLiteral("S&earch"), this);
    // Enter in a filter field presses this button.
    search->setDefault(true);
    filters->addWidget(search, 1, 5);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    top->addLayout(filters);

    // The seven columns are relied on in three more places: the header labels, the cells array in
    // Search and the fixed File column 6 in the double-click handler. Change them together.
    m_table = new QTableWidget(0, 7, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Saved (UTC)"), QStringLiteral("Serial#"),
                                        QStringLiteral("Model"), QStringLiteral("Verdict"),
                                        QStringLiteral("Dynamic Range (dB)"),
                                        QStringLiteral("Station"), QStringLiteral("File")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(m_table, 1);
    m_status = new QLabel(this);
    // An error text containing < or & is shown literally instead of being read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    top->addWidget(m_status);
    resize(900, 480);

    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem* file = m_table->item(row, 6);
        if (file && m_fnOpen) {
            m_fnOpen(PathFromQt(file->text()));
        }
    });
    // Comes last because Search uses the filter fields, the table and the status label created
    // above.
    Search();
}

void ResultsHistoryDialog::Search() {
    // Cleared before the query, so a failed search leaves an empty table beside its error, not the
    // rows of an earlier search.
    m_table->setRowCount(0);
    HistoryFilter filter;
    // The database's texts are UTF-8.
    filter.tests.serial = m_serial->text().trimmed().toStdString();
    filter.tests.model = m_model->text().trimmed().toStdString();
    // The dates go to the query as typed apart from the trimming; their form is not checked here.
    filter.tests.since = m_since->text().trimmed().toStdString();
    filter.tests.until = m_until->text().trimmed().toStdString();
    if (m_verdict->currentIndex() > 0) {
        filter.verdict = m_verdict->currentText().toStdString();
    }
    filter.limit = kShown;

    const StoreConfig config = StationStoreConfig(m_context.m_settings, m_context.m_values);
    std::string error;
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error);
    std::vector<TestRow> rows;
    // Without a store the selection is not tried. Both steps get the same error string, so one
    // message serves either failure.
    if (!store || !SelectHistory(*store, filter, rows, error)) {
        m_status->setText(QStringLiteral("The results database cannot be read: ") + ToQt(error));
        return;
    }
    // The rows must exist before the cells are set, as the table does not accept an item outside
    // its size.
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TestRow& test = rows[static_cast<std::size_t>(r)];
        // An incomplete test gets an empty dynamic range cell, not a number that could pass for a
        // result. Otherwise 61.27 is shown as 61.3.
        const QString cells[] = {QString::fromStdString(test.savedAt),
                                 QString::fromStdString(test.serial),
                                 QString::fromStdString(test.model),
                                 QString::fromLatin1(VerdictName(test.verdict)),
                                 test.verdict == Verdict::Incomplete
                                     ? QString()
                                     : ToQt(Format("%.1f", test.dynamicRange)),
                                 QString::fromStdString(test.station),
                                 PathToQt(test.filePath)};
        for (int c = 0; c < 7; ++c) {
            // The table owns the item once it is set and deletes it when the rows are cleared.
            auto* item = new QTableWidgetItem(cells[c]);
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // Reaching the limit counts as there being more: 999 rows read "999 tests", while exactly 1000
    // give the hint to narrow the filter.
    m_status->setText(
        rows.size() >= static_cast<std::size_t>(kShown)
            ? QStringLiteral("The newest %1 tests; narrow the filter for older ones.").arg(kShown)
        : rows.size() == 1 ? QStringLiteral("1 test")
                           : QStringLiteral("%1 tests").arg(rows.size()));
}
