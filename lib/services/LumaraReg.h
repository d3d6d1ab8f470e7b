#pragma once
// The Qt Designer plugin: puts the four visual components, with their
// pictures, into Designer's widget box under one group, so that forms can be
// laid out with them and their properties stored in .ui files. Programs that
// use the library do not link it.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

// The widget-box group of the components.
inline constexpr const char* LumaraPaletteGroup = "Tandrel Lumara VCL";

// What Designer needs to know of one component.
struct TComponentInfo {
  QString ClassName;
  QString IncludeFile;
  QString ToolTip;
  QString DefaultName;
  QSize DefaultSize;
  QIcon Icon;
  std::function<QWidget*(QWidget* Parent)> Create;
};

class TComponentEntry : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
  TComponentEntry(TComponentInfo Info, QObject* Parent);

  QString name() const override { return FInfo.ClassName; }
  QString group() const override { return LumaraPaletteGroup; }
  QString toolTip() const override { return FInfo.ToolTip; }
  QString whatsThis() const override { return FInfo.ToolTip; }
  QString includeFile() const override { return FInfo.IncludeFile; }
  QIcon icon() const override { return FInfo.Icon; }
  bool isContainer() const override { return false; }
  // A new component; an error on the way is reported, not thrown into
  // Designer, and answers no widget.
  QWidget* createWidget(QWidget* Parent) override;
  QString domXml() const override;

private:
  TComponentInfo FInfo;
};

class TLumaraReg : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  // The package's description is the group's name.
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface" FILE
                        "LumaraReg.json")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
  explicit TLumaraReg(QObject* Parent = nullptr);

  // The map, the layer list, the layer picker and the attribute grid, in this
  // order.
  QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return FComponents; }

private:
  void Register();

  QList<QDesignerCustomWidgetInterface*> FComponents; // owned as Qt children
};
