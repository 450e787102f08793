/*
 * Defines CoreStandIn's constructor, which only passes the parent on.
 */
#include "qmlstandins.h"

CoreStandIn::CoreStandIn(QObject *parent) : QObject(parent) {}
