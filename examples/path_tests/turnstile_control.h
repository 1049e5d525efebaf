// The context class that turnstile.fsm names: the turnstile's latch, coin box and alarm.
#ifndef TURNSTILE_CONTROL_H
#define TURNSTILE_CONTROL_H

class TurnstileControl {
  public:
    bool latched = true;
    int coins = 0;
    int refunds = 0;
    bool alarmOn = false;

    void unlatch() { latched = false; }
    void latch() {
        latched = true;
        alarmOn = false;
    }
    void countCoin() { ++coins; }
    void refund() { ++refunds; }
    void alarm() { alarmOn = true; }
    void FSMError(const char*, const char*) {}
};

#endif
