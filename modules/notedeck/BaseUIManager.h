#pragma once
// Common QObject base of the UI host's manager.

#include <QObject>

class BaseUIManager : public QObject
{
    Q_OBJECT
public:
    explicit BaseUIManager(QObject *parent = nullptr) : QObject(parent) {}
    ~BaseUIManager() override = default;
};
