#pragma once

// The Qt widgets behind the toolkit's components: the face's own files reach one another's
// widgets through it, and tests drive them as a person would.

class FormWindow;
class QWidget;
class TControl;
class TForm;

QWidget* WidgetOf(const TControl& Control);
QWidget* WindowOf(const TForm& Form);
FormWindow& FormWindowOf(const TForm& Form);
