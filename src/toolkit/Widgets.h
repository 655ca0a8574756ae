#pragma once

// The Qt widgets behind the toolkit's components, for tests that drive them as a person would.

class FormWindow;
class QWidget;
class TControl;
class TForm;

QWidget* WidgetOf(const TControl& Control);
QWidget* WindowOf(const TForm& Form);
FormWindow& FormWindowOf(const TForm& Form);
