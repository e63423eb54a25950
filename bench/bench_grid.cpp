// Figures of the shared data layer: grid fill, the reply text into the grid
// (JSON parse included), footer sums, .xlsx and .xls export and import at
// 10 000 rows x 20 fields.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data_grid.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "xlsx_book.h"
#include "xhttp.h"

namespace {
constexpr int kRows = 10000;
constexpr int kFields = 20;

// 20 fields: 8 texts, 4 integers, 8 amounts.
FieldKind KindOf(int f) { return f < 8 ? FieldKind::Text : f < 12 ? FieldKind::Integer : FieldKind::Float; }

// Built once on the first call and then shared by reference, so the benchmarks all work on the
// same rows.
const Json& Rows() {
  static const Json rows = [] {
    Json a = Json::array();
    for (int r = 0; r < kRows; ++r) {
      Json o = Json::object();
      for (int f = 0; f < kFields; ++f) {
        // Keys run f1 to f20, one above the loop index, and must match the field names that Page
        // adds.
        const std::string key = "f" + std::to_string(f + 1);
        switch (KindOf(f)) {
          // No text repeats in the data set, since f stays below 8 and rows are 31 apart: row 2, f
          // = 3 gives 客户65.
          case FieldKind::Text: o[key] = "客户" + std::to_string(r * 31 + f); break;
          case FieldKind::Integer: o[key] = r % 1000 + f; break;
          // Row 1000 with f = 12 gives 23 * 0.01 + 12 = 12.23.
          default: o[key] = (r % 977) * 0.01 + f; break;
        }
      }
      a.push_back(std::move(o));
    }
    return a;
  }();
  return rows;
}

// A grid bound to its dataset, as each benchmark needs one. ds is declared before grid, so grid is
// destroyed first and does not outlive the dataset it points to.
struct Page {
  JsonDataSet ds;
  DataGrid grid;
  Page() {
    for (int f = 0; f < kFields; ++f) ds.addField(QStringLiteral("f%1").arg(f + 1), KindOf(f), 200);
    grid.setDataSet(&ds);
    // Columns are added in field order, so column index f shows field f + 1; BM_FooterSums relies
    // on this when it asks for column 12.
    for (int f = 0; f < kFields; ++f) {
      DataGridColumn c;
      c.fieldName = QStringLiteral("f%1").arg(f + 1);
      c.title = QStringLiteral("列%1").arg(f + 1);
      if (KindOf(f) == FieldKind::Float) {
        c.displayFormat = QStringLiteral("#0.00");
        c.footers = {GridFooter::sum(QStringLiteral("#0.00"))};
      }
      grid.addColumn(c);
    }
    grid.setFooterRowCount(1);
    grid.resize(1200, 600);
  }
};

void BM_FillGrid(benchmark::State& st) {
  Page p;
  // Sums are off here so that the figure is that of the fill; BM_FooterSums measures them on their
  // own.
  p.grid.setSumsEnabled(false);
  for (auto _ : st) {
    JsonArrayToDataSet(&p.ds, Rows());
    benchmark::DoNotOptimize(p.ds.recordCount());
  }
  st.counters["rows"] = p.ds.recordCount();
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

// What a list page does with a reply: the text as it came from the
// service, parsed by the client's reply reader, then into the dataset.
void BM_ReplyIntoGrid(benchmark::State& st) {
  Page p;
  p.grid.setSumsEnabled(false);
  Json env = Json::object();
  env["ret"] = 200;
  env["msg"] = "";
  env["data"] = Json{{"code", "200"}, {"msg", ""}, {"page", 1}, {"xnum", 1}, {"items", Rows()}};
  // The text is made once, before the loop, so building it is not part of the measured time.
  const QString reply = QString::fromStdString(dumpJson(env));
  for (auto _ : st) {
    // A fresh object for each pass; freeing the parsed tree at the end of the pass is timed too.
    Json obj;
    if (!ParseJsonObject(reply, obj)) st.SkipWithError("reply does not parse");
    JsonArrayToDataSet(&p.ds, obj["data"]["items"]);
    benchmark::DoNotOptimize(p.ds.recordCount());
  }
  st.counters["rows"] = p.ds.recordCount();
  // Counted in UTF-8, where each Chinese character takes three bytes, not in QString's UTF-16
  // units.
  st.counters["bytes"] = double(reply.toUtf8().size());
}
BENCHMARK(BM_ReplyIntoGrid)->Unit(benchmark::kMillisecond);

void BM_FooterSums(benchmark::State& st) {
  Page p;
  JsonArrayToDataSet(&p.ds, Rows());
  for (auto _ : st) {
    p.grid.recalcFooters();
    // Column 12 is f13, the first amount column, and 0 is its single footer row.
    benchmark::DoNotOptimize(p.grid.footerValue(12, 0));
  }
  // The label lets a run be checked: the 10 000 values of f13 add up to 167940.95, which is 12 *
  // 10 000 plus 47940.95 from the varying part.
  st.SetLabel(p.grid.footerText(12, 0).toStdString());
}
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond);

// Export and import of the same grid in both formats; the file name's
// extension decides the format.
void Export(benchmark::State& st, const char* suffix) {
  Page p;
  JsonArrayToDataSet(&p.ds, Rows());
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : st) {
    // Each pass writes a new name (e0.xlsx, e1.xlsx and so on), so no export meets an existing
    // file. QTemporaryDir removes them all at the end.
    const QString file = dir.filePath(QStringLiteral("e%1.%2").arg(n++).arg(QLatin1String(suffix)));
    const ExcelResult r = ExportGridToFile(&p.grid, QStringLiteral("导出"), file);
    if (!r.ok()) st.SkipWithError(r.message.toStdString().c_str());
  }
  st.counters["cells"] = double(kRows) * kFields;
}

void Import(benchmark::State& st, const char* suffix) {
  Page p;
  JsonArrayToDataSet(&p.ds, Rows());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("i.") + QLatin1String(suffix));
  if (!ExportGridToFile(&p.grid, QStringLiteral("导出"), file).ok()) st.SkipWithError("export failed");
  // Imports go into a second page, so the rows exported from p are not mixed with those read back.
  Page target;
  for (auto _ : st) {
    // Empties the target so that every import starts from the same state; this clearing falls
    // inside the timed loop.
    target.ds.clearRows();
    const ExcelResult r = ImportExcelFileToGrid(&target.grid, &target.ds, file);
    if (!r.ok()) st.SkipWithError(r.message.toStdString().c_str());
  }
  st.counters["rows"] = target.ds.recordCount();
}

void BM_ExportXlsx(benchmark::State& st) { Export(st, "xlsx"); }
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);
void BM_ImportXlsx(benchmark::State& st) { Import(st, "xlsx"); }
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);
void BM_ExportXls(benchmark::State& st) { Export(st, "xls"); }
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond);
void BM_ImportXls(benchmark::State& st) { Import(st, "xls"); }
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed. A value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt sees only the program name, which leaves the benchmark flags in argv for Initialize.
  // QApplication keeps a reference to this variable, so it has to outlive app.
  int qargc = 1;
  QApplication app(qargc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
