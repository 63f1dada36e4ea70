/*
 * Routes the per-frame Update into the Animate hook, so a derived class only overrides Animate to
 * move.
 */
#include "ui2d/YAnimWidget.h"

YAnimWidget::YAnimWidget(YWidgetHost* a) : YPixmapWidget(a) {}

void YAnimWidget::Update(float dt) { Animate(dt); }
int32_t YAnimWidget::GetTypeId() { return kWidgetAnim; }
bool YAnimWidget::IsKindOf(int32_t typeId) { return typeId == kWidgetAnim || YPixmapWidget::IsKindOf(typeId); }
void YAnimWidget::Animate(float) {}
void YAnimWidget::ReservedE() {}
