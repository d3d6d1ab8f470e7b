// The Qt Designer plugin: what Designer's widget box gets from it, and .ui
// files that store the components' properties.

#include "DataBrowser.h"
#include "LayerCtrl.h"
#include "LayersComboBox.h"
#include "Lumara.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The plugin's file and the test data directory come from macros the build defines; the form
// loader below searches only the plugin file's directory.
const QString PluginFile = QStringLiteral(LUMARA_DESIGNER_PLUGIN);
const QString DataDir = QStringLiteral(LUMARA_TEST_DATA "/services");

// Answers the components in the order the collection lists them. A plugin that fails to load adds
// a test failure with the loader's message, and one that is no collection yields an empty list, so
// the tests then fail on the names rather than crash.
QList<QDesignerCustomWidgetInterface*> LoadComponents(QPluginLoader& Loader) {
  QObject* Plugin = Loader.instance();
  if (Plugin == nullptr) ADD_FAILURE() << Loader.errorString().toStdString();
  auto* Collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(Plugin);
  if (Collection == nullptr) return {};
  return Collection->customWidgets();
}

// Renders the icon at 20 x 20 in one fixed pixel format, so icons compare pixel for pixel with
// each other and with a transparent blank of the same format.
QImage IconImage(const QDesignerCustomWidgetInterface& Component) {
  return Component.icon().pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(DesignerPlugin, ListsTheFourComponentsInOrderUnderTheGroup) {
  QPluginLoader Loader(PluginFile);
  const QList<QDesignerCustomWidgetInterface*> Components = LoadComponents(Loader);
  EXPECT_EQ(Loader.metaData()["MetaData"].toObject()["Description"].toString(),
            "Tandrel Lumara VCL");
  QStringList Names;
  for (const QDesignerCustomWidgetInterface* Component : Components) Names << Component->name();
  // ASSERT ends the test when the list differs, so the loop below only walks the four expected
  // components.
  ASSERT_EQ(Names, (QStringList{"TLumara", "TLayerControl", "TLayersComboBox", "TDataBrowser"}));

  QList<QImage> Icons;
  for (QDesignerCustomWidgetInterface* Component : Components) {
    SCOPED_TRACE(Component->name().toStdString());
    EXPECT_EQ(Component->group(), "Tandrel Lumara VCL");
    EXPECT_FALSE(Component->isContainer());
    EXPECT_TRUE(Component->icon().availableSizes().contains(QSize(20, 20)));
    Icons << IconImage(*Component);
    // uic writes this include into the forms' code: it must be a header the
    // package installs.
    EXPECT_TRUE(QFileInfo::exists(LUMARA_BUILD_INCLUDE "/" + Component->includeFile()))
        << Component->includeFile().toStdString();
    // What Designer drops on a form names the class.
    QDomDocument Dom;
    // setContent answers false on malformed XML; ASSERT ends the test then, before the first
    // widget element is read.
    ASSERT_TRUE(Dom.setContent(Component->domXml()));
    EXPECT_EQ(Dom.documentElement().firstChildElement("widget").attribute("class"),
              Component->name());

    QWidget Form;
    // The form is the widget's parent, so it frees the widget at the end of each iteration.
    QWidget* Created = Component->createWidget(&Form);
    ASSERT_NE(Created, nullptr);
    EXPECT_EQ(Created->parent(), &Form);
    EXPECT_EQ(QString(Created->metaObject()->className()), Component->name());
  }
  // Four pictures, each of its own role, none blank.
  QImage Blank(20, 20, QImage::Format_ARGB32);
  Blank.fill(Qt::transparent);
  // Each icon is compared with the blank and with every later icon, so each pair is checked once:
  // six comparisons for four icons.
  for (int I = 0; I < Icons.size(); ++I) {
    EXPECT_NE(Icons[I], Blank) << I;
    for (int J = I + 1; J < Icons.size(); ++J) EXPECT_NE(Icons[I], Icons[J]) << I << " and " << J;
  }
}

TEST(DesignerPlugin, FormFileSetsEveryStoredProperty) {
  QUiLoader Loader;
  // With the default plugin paths cleared, the loader finds the components only beside the plugin
  // under test.
  Loader.clearPluginPaths();
  Loader.addPluginPath(QFileInfo(PluginFile).absolutePath());
  for (const char* Name : {"TLumara", "TLayerControl", "TLayersComboBox", "TDataBrowser"})
    EXPECT_TRUE(Loader.availableWidgets().contains(Name)) << Name;

  QFile File(DataDir + "/components.ui");
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // The loader answers a top-level widget the caller owns; unique_ptr frees it and its children
  // when the test ends.
  const std::unique_ptr<QWidget> Form(Loader.load(&File));
  ASSERT_NE(Form, nullptr) << Loader.errorString().toStdString();

  const auto* Map = Form->findChild<TLumara*>("Lumara1");
  ASSERT_NE(Map, nullptr);
  EXPECT_EQ(Map->Color(), RGB(10, 20, 30));
  EXPECT_EQ(Map->CurrentTool(), mtPan);
  EXPECT_EQ(Map->Zoom(), 2.5L);
  // 37.6 has no exact binary form, so it is compared as the double literal converted to Extended;
  // the other values are exact as long double literals.
  EXPECT_EQ(Map->CenterX(), static_cast<Extended>(37.6));
  EXPECT_EQ(Map->CenterY(), -55.75L);
  EXPECT_EQ(Map->MinZoom(), 0.5L);
  EXPECT_EQ(Map->MaxZoom(), 100000.0L);
  EXPECT_FALSE(Map->ShowSelection());
  EXPECT_FALSE(Map->FastSelection());
  EXPECT_FALSE(Map->WheelZoom());
  EXPECT_FALSE(Map->KeyboardNavigation());
  EXPECT_EQ(Map->StyleMode(), smFull);
  EXPECT_TRUE(Map->Antialiasing());

  const auto* LayerControl = Form->findChild<TLayerControl*>("LayerControl1");
  ASSERT_NE(LayerControl, nullptr);
  EXPECT_FALSE(LayerControl->Glyphs());
  EXPECT_FALSE(LayerControl->DrawHorzLines());
  EXPECT_TRUE(LayerControl->DrawVertLines());
  EXPECT_EQ(LayerControl->ItemHeight(), 21);

  const auto* Combo = Form->findChild<TLayersComboBox*>("LayersComboBox1");
  ASSERT_NE(Combo, nullptr);
  EXPECT_EQ(Combo->DropDownCount(), 12);

  const auto* Browser = Form->findChild<TDataBrowser*>("DataBrowser1");
  ASSERT_NE(Browser, nullptr);
  EXPECT_TRUE(Browser->GetAlwaysShowEditor());
  EXPECT_EQ(Browser->DefaultColWidth(), 80);
  EXPECT_EQ(Browser->DefaultRowHeight(), 20);
}

// Designer shows the map's tool by name and writes it back by name.
TEST(DesignerPlugin, MapToolIsAnEnumerationByName) {
  TLumara Map;
  const QMetaObject& Meta = *Map.metaObject();
  // indexOfProperty answers -1 for an unknown name and property(-1) an invalid property, so the
  // assertion below also fails for a missing property.
  const QMetaProperty Tool = Meta.property(Meta.indexOfProperty("CurrentTool"));
  ASSERT_TRUE(Tool.isEnumType());
  EXPECT_STREQ(Tool.enumerator().valueToKey(mtZoomOut), "mtZoomOut");
  // A string written to an enumeration property is converted through the enumerator's keys, so
  // this checks that the tool is set by name.
  EXPECT_TRUE(Map.setProperty("CurrentTool", "mtSelector"));
  EXPECT_EQ(Map.CurrentTool(), mtSelector);
  EXPECT_EQ(Map.property("CurrentTool").toInt(), mtSelector);
}
